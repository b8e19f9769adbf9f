// The families of class-named objects: the four tables are routes of the
// object dispatch, a record whose class none of them names stays kept, and
// a member registered in a table reads records of its class (by DXF or
// program class name) exactly and writes them back with their bits.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "classes/class_collection.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "records/support/record_round_trip.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

constexpr std::int16_t kClassNumber = 500;

// An object record of class number 500 with `body` after the common data.
ObjectWriter object_record(const Document& d, const std::function<void(RecordWriteCodec&)>& body) {
    ObjectWriter w = writer_for(d);
    write_common_object_data(w, static_cast<std::uint16_t>(kClassNumber), 0x300, 0x0C, {}, std::nullopt,
                             std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, 0x300);
    return w;
}

RecordClassMaps one_class(std::string dxf_name, std::string program_name) {
    RecordClassMaps m;
    m.class_dxf_names_by_number[kClassNumber] = std::move(dxf_name);
    m.class_names_by_number[kClassNumber] = std::move(program_name);
    return m;
}

ObjectSectionContext section_of(const ObjectWriter& w) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    return s;
}

// A member of a family that only this test has: a count and a reference.
struct Counter {
    std::int32_t count = 0;
    Handle target = 0;
    bool operator==(const Counter&) const = default;
};

struct CounterFamily {
    using Value = std::variant<std::monostate, Counter>;
    using ReadEnv = ObjectFamilyReading;
    using WriteEnv = ObjectWriter;
};

struct CounterMember {
    using Model = Counter;
    static constexpr std::string_view class_name = "ACME_COUNTER";
    static constexpr std::array<std::string_view, 1> read_names = {"ACMEDBCOUNTER"};
    static constexpr DwgVersion first_version = DwgVersion::AC1018;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        c.bl(k.count);
        c.h(k.target, 5);
    }
};

constexpr FamilyRow<CounterFamily> kCounterRows[] = {family_row<CounterFamily, CounterMember>()};

// Frames the one record of `w` and reads it by the counter table.
std::optional<Counter> read_counter(const ObjectWriter& w, const RecordClassMaps& classes, std::string dxf_name) {
    const ObjectSectionContext s = section_of(w);
    auto f = read_object_record(s, 0);
    EXPECT_TRUE(f);
    if (!f) return std::nullopt;
    ObjectReader& reader = f->reader;
    ObjectCommonData common = read_object_common(s.family, s.version, reader, f->type);
    const RecordContext ctx = make_record_context(s.version, s.encoding);
    RecordReadCodec c(reader, ctx);
    DecodeOutput out;
    const RecordReadContext context{&s, nullptr, &classes, false};
    const CatalogEntry entry{0x300, 0, f->type, f->type};
    ObjectReadArgs a{c, reader, std::move(common), out, context, entry, std::move(dxf_name)};
    auto member = read_family_member(std::span<const FamilyRow<CounterFamily>>(kCounterRows), a);
    if (!member) return std::nullopt;
    EXPECT_EQ(member->first, &kCounterRows[0]);
    const Counter* k = std::get_if<Counter>(&member->second);
    EXPECT_NE(k, nullptr);
    return k ? std::optional<Counter>(*k) : std::nullopt;
}

}  // namespace

TEST(ObjectFamilies, TheFourTablesAndTheWrappersAreTheClassRoutesOfTheDispatch) {
    const auto routes = class_route_readers();
    ASSERT_EQ(routes.size(), 5u);
    EXPECT_EQ(routes[0], &read_assoc_object);
    EXPECT_EQ(routes[1], &read_wrapper_class_object);
    EXPECT_EQ(routes[2], &read_named_object);
    EXPECT_EQ(routes[3], &read_eval_graph_object);
    EXPECT_EQ(routes[4], &read_object_context_data);
    // The class-named kinds are written under their kinds' class names;
    // each named row reads its own class, and no two rows write one kind.
    std::set<std::size_t> named_kinds;
    for (const auto& row : named_object_rows()) {
        EXPECT_EQ(row.class_name, named_object_dxf_name(static_cast<std::uint8_t>(row.alternative))) << row.class_name;
        EXPECT_EQ(family_row_for_name(named_object_rows(), row.class_name), &row) << row.class_name;
        EXPECT_TRUE(named_kinds.insert(row.alternative).second) << row.class_name;
        EXPECT_NE(row.alternative, 0u) << row.class_name;
    }
    // The persistent subentity manager has no named row (the associative
    // route reads it).
    for (const char* name : {"ACDBPERSSUBENTMANAGER", "PERSUBENTMGR"})
        EXPECT_EQ(family_row_for_name(named_object_rows(), name), nullptr) << name;
    // Each associative row reads its own class and the class without or
    // with its "ACDB" prefix.
    EXPECT_FALSE(assoc_object_rows().empty());
    for (const auto& row : assoc_object_rows()) {
        EXPECT_EQ(family_row_for_name(assoc_object_rows(), row.class_name), &row) << row.class_name;
        EXPECT_FALSE(row.read_names.empty()) << row.class_name;
        for (const std::string_view n : row.read_names)
            EXPECT_EQ(family_row_for_name(assoc_object_rows(), n), &row) << n;
        EXPECT_NE(row.alternative, 0u) << row.class_name;
    }
    for (const char* name : {"ACDBPERSSUBENTMANAGER", "PERSUBENTMGR"})
        EXPECT_NE(family_row_for_name(assoc_object_rows(), name), nullptr) << name;
    // Each evaluation-graph row reads its own class.
    EXPECT_FALSE(eval_graph_object_rows().empty());
    for (const auto& row : eval_graph_object_rows())
        EXPECT_EQ(family_row_for_name(eval_graph_object_rows(), row.class_name), &row) << row.class_name;
    // The context kinds, the dimension kind once per dimension class.
    EXPECT_EQ(object_context_data_rows().size(), 16u);
    for (const auto& row : object_context_data_rows())
        EXPECT_TRUE(is_object_context_data_name(row.class_name)) << row.class_name;
}

// A record of a class that no table names goes through every route and is
// kept with its bytes.
TEST(ObjectFamilies, RecordOfAClassNoTableNamesIsKept) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const Document d = document_for(v);
        const ObjectWriter w = object_record(d, [](RecordWriteCodec& c) { c.bl(std::int32_t{3}); });
        const ObjectSectionContext s = section_of(w);
        auto f = read_object_record(s, 0);
        ASSERT_TRUE(f);
        const RecordClassMaps classes = one_class("ACDBUNDESCRIBEDOBJECT", "AcDbUndescribedObject");
        const RecordReadContext context{&s, nullptr, &classes, false};
        DecodeOutput out;
        out.source_version = v;
        read_object(context, CatalogEntry{0x300, 0, f->type, f->type}, std::move(f->reader), out);
        ASSERT_EQ(out.objects.size(), 1u);
        const UnknownObject* u = out.objects[0].second.get_if<UnknownObject>();
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->name, "ACDBUNDESCRIBEDOBJECT");
    }
}

// A registered member reads a record of its class by the class's DXF name or
// its program class name, and its row writes the same bits back; a record
// with bits its fields do not describe, or too short for them, is declined.
TEST(ObjectFamilies, RegisteredMemberReadsItsClassExactlyAndWritesItBack) {
    EXPECT_EQ(kCounterRows[0].alternative, 1u);
    EXPECT_EQ(kCounterRows[0].first_version, DwgVersion::AC1018);
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const Document d = document_for(v);
        const ObjectWriter w = object_record(d, [](RecordWriteCodec& c) {
            c.bl(std::int32_t{42});
            c.h(Handle{0x2A0}, 5);
        });
        const Counter want{42, 0x2A0};
        EXPECT_EQ(read_counter(w, one_class("ACME_COUNTER", "AcmeDbCounter"), "ACME_COUNTER"), want);
        EXPECT_EQ(read_counter(w, one_class("ACME_COUNTER_X", "AcmeDbCounter"), "ACME_COUNTER_X"), want);
        EXPECT_EQ(read_counter(w, one_class("OTHER", "Other"), "OTHER"), std::nullopt);

        ObjectWriter again = writer_for(d);
        write_common_object_data(again, static_cast<std::uint16_t>(kClassNumber), 0x300, 0x0C, {}, std::nullopt,
                                 std::nullopt, false);
        RecordWriteCodec c = record_codec(again);
        kCounterRows[0].write(c, again, CounterFamily::Value(want));
        finish_object_record(again, 0x300);
        EXPECT_EQ(again.output, w.output);

        const ObjectWriter longer = object_record(d, [](RecordWriteCodec& c) {
            c.bl(std::int32_t{42});
            c.h(Handle{0x2A0}, 5);
            c.bd(1.5);
        });
        EXPECT_EQ(read_counter(longer, one_class("ACME_COUNTER", ""), "ACME_COUNTER"), std::nullopt);
        const ObjectWriter shorter = object_record(d, [](RecordWriteCodec& c) { c.bl(std::int32_t{42}); });
        EXPECT_EQ(read_counter(shorter, one_class("ACME_COUNTER", ""), "ACME_COUNTER"), std::nullopt);
    }
}
