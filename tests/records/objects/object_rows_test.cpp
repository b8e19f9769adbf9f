// The object rows made from the kinds' descriptors: every stored form has
// its row, the notes name every kind, and the type code a record is written
// with comes from its row (fixed code, or class number, by target).
#include <gtest/gtest.h>

#include <utility>

#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "records/support/record_round_trip.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

template <std::size_t... I>
void expect_labels(std::index_sequence<I...>) {
    (
        [] {
            const NonGraphicalObject o(std::variant_alternative_t<I, ObjectVariant>{});
            const std::string label = record_kind_label(o);
            if (o.is<UnknownObject>())
                EXPECT_TRUE(label.starts_with("UnknownObject ")) << label;
            else
                EXPECT_EQ(label, kObjectKindNames[I]);
        }(),
        ...);
}

Document document_with_classes(DwgVersion version, std::initializer_list<std::pair<const char*, std::int16_t>> classes) {
    Document d;
    d.version = version;
    for (const auto& [name, number] : classes) {
        ClassRecord c;
        c.dxf_name = name;
        c.class_number = number;
        d.classes.insert(c);
    }
    return d;
}

}  // namespace

TEST(ObjectRows, EveryStoredFormHasItsRowInOrder) {
    std::size_t described = 0;
    for (const ObjectRow& r : object_rows()) {
        SCOPED_TRACE(std::string(object_kind_name(r.kind)) + " " + std::string(r.dxf_name));
        EXPECT_EQ(object_form_row(r.kind, r.form), &r);
        if (r.read && r.write && r.writable) ++described;
        // Only the first row of a kind writes it; every form of a described kind has the same writer.
        EXPECT_EQ(object_writer_row(r.kind)->write, r.write);
    }
    EXPECT_GE(described, 42u);
    EXPECT_EQ(object_form_row(ObjectKind::UnderlayDefinition, 3), nullptr);
    EXPECT_EQ(object_row_for_name("DWFDEFINITION")->form, 1);
    EXPECT_EQ(object_row_for_code(76)->form, static_cast<std::uint8_t>(StubKind::LongTransaction));
}

TEST(ObjectRows, NotesNameEveryKind) { expect_labels(std::make_index_sequence<kObjectKindCount>{}); }

// The code written for a row in a target, with and without the drawing's class.
TEST(ObjectRows, TypeCodeComesFromTheRow) {
    struct Case {
        ObjectKind kind;
        std::size_t form;
        DwgVersion target;
        bool with_class;
        std::optional<std::uint16_t> code;
    };
    const Case cases[] = {
        {ObjectKind::Dictionary, 0, DwgVersion::AC1015, true, 42},
        {ObjectKind::Dictionary, 0, DwgVersion::AC1014, true, 42},
        {ObjectKind::XRecord, 0, DwgVersion::AC1014, true, 500},
        {ObjectKind::XRecord, 0, DwgVersion::AC1014, false, 79},
        {ObjectKind::XRecord, 0, DwgVersion::AC1015, true, 79},
        {ObjectKind::Layout, 0, DwgVersion::AC1015, true, 500},
        {ObjectKind::Layout, 0, DwgVersion::AC1015, false, 82},
        {ObjectKind::Layout, 0, DwgVersion::AC1018, true, 82},
        {ObjectKind::MultiLeaderStyle, 0, DwgVersion::AC1024, true, 500},
        {ObjectKind::MultiLeaderStyle, 0, DwgVersion::AC1024, false, std::nullopt},
        {ObjectKind::UnderlayDefinition, 2, DwgVersion::AC1021, true, 500},
        {ObjectKind::StubObject, static_cast<std::size_t>(StubKind::Type75), DwgVersion::AC1015, false, 75},
        {ObjectKind::StubObject, static_cast<std::size_t>(StubKind::LongTransaction), DwgVersion::AC1015, true, 76},
        {ObjectKind::StubObject, static_cast<std::size_t>(StubKind::ObjectPointer), DwgVersion::AC1015, true, 500},
        {ObjectKind::StubObject, static_cast<std::size_t>(StubKind::IdBuffer), DwgVersion::AC1015, false, std::nullopt},
    };
    for (const Case& t : cases) {
        const ObjectRow* row = object_form_row(t.kind, t.form);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(std::string(object_kind_name(t.kind)) + " " + std::string(row->dxf_name) + " into " +
                     std::string(display_dwg_version(t.target)) + (t.with_class ? " with its class" : ""));
        const std::string name(row->dxf_name);
        const Document d = t.with_class && !name.empty() ? document_with_classes(t.target, {{name.c_str(), 500}})
                                                         : document_with_classes(t.target, {});
        const ObjectWriter w = writer_for(d);
        EXPECT_EQ(object_type_code(w, *row), t.code);
    }
}

// The builder's catalogue gives each class of a described kind the code its
// row is read by.
TEST(ObjectRows, CatalogueCodesAgreeWithTheRows) {
    std::size_t checked = 0;
    for (const ObjectRow& r : object_rows()) {
        if (r.dxf_name.empty() || r.type_code == 0) continue;
        SCOPED_TRACE(std::string(r.dxf_name));
        const std::optional<std::uint16_t> code = record_type_code_for_class(r.dxf_name);
        if (r.fixed_code == 0) {
            EXPECT_TRUE(code.has_value());
        }
        if (code) {
            EXPECT_EQ(*code, r.type_code);
            ++checked;
        }
    }
    EXPECT_GE(checked, 20u);
}
