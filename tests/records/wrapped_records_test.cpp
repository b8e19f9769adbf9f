// The classes of other applications that are kept wrapped: a record of each
// built by hand, read through the production dispatch, written into every
// target and read back there. The six wrapped entity classes keep their
// data bits and references (and their whole record for their own version),
// the format record its whole record, the six wrapped object classes their
// data bits, references and whole record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "classes/class_collection.hpp"
#include "document/table.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

constexpr Handle kOwnHandle = 0x200;
constexpr Handle kReferenced = 0x2F0;
constexpr Handle kAfterNull = 0x2F1;

// The body after the common data: two values of the main data, then a
// pointer, a null reference and one more pointer, which the null one hides.
void wrapped_body(RecordWriteCodec& c) {
    c.bl(std::int32_t{12345});
    c.bd(2.5);
    c.h(kReferenced, 4);
    c.h(Handle{0}, 4);
    c.h(kAfterNull, 5);
}

// The main-data bits of `wrapped_body`, as the record holds them.
BinaryChunks wrapped_body_bits(DwgVersion v) {
    const WrittenBody b = write_streams(v, [](RecordWriteCodec& c) {
        c.bl(std::int32_t{12345});
        c.bd(2.5);
    });
    return split_binary_chunks(b.data, static_cast<std::uint32_t>(b.data_bits), true);
}

const std::vector<ObjectReference> kExpectedReferences = {{kReferenced, 3}};

ObjectWriter entity_record(const Document& d, std::string_view dxf_name,
                           const std::function<void(RecordWriteCodec&)>& body) {
    ObjectWriter w = writer_for(d);
    EntityCommon common;
    common.handle = kOwnHandle;
    common.owner_handle = model_space(d);
    common.layer = "0";
    write_common_entity_data(w, class_number(d, dxf_name), common);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, kOwnHandle);
    return w;
}

ObjectWriter object_record(const Document& d, std::string_view dxf_name) {
    ObjectWriter w = writer_for(d);
    write_common_object_data(w, class_number(d, dxf_name), kOwnHandle, d.header.named_objects_dictionary_handle, {},
                             std::nullopt, std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    wrapped_body(c);
    finish_object_record(w, kOwnHandle);
    return w;
}

// The one entity a writer's output reads back as.
const ExtendedEntity* read_entity(const Document& d, const ObjectWriter& w, DecodeOutput& out) {
    out = read_as_drawing(d, w);
    EXPECT_EQ(out.entities.size(), 1u);
    if (out.entities.size() != 1) return nullptr;
    const ExtendedEntity* x = out.entities[0]->get_if<ExtendedEntity>();
    EXPECT_NE(x, nullptr) << record_kind_label(*out.entities[0]);
    if (x) {
        EXPECT_EQ(x->common.handle, kOwnHandle);
        EXPECT_EQ(x->common.owner_handle, model_space(d));
    }
    return x;
}

struct WrappedClass {
    const char* dxf_name;  // as the drawing's class stores it
    const char* program_class;
};

constexpr WrappedClass kWrappedEntityClasses[] = {
    {"ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper"},
    {"Wall", "PtDbWall"},
    {"mcsDbObject", "mcsDbObject"},
    {"spdsLevelMark", "mcsDbObjectLevelMark"},
    {"NOTEPOSITION", "mcsDbObjectNotePosition"},
    {"spdsRelationMark", "mcsDbObjectRelationMark"},
};

constexpr WrappedClass kWrappedObjectClasses[] = {
    {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection"},
    {"McDbContainer2", "McDbContainer2"},
    {"XREFPANELOBJECT", "ExAcXREFPanelObject"},
    {"EXACXREFPANELOBJECT", "ExAcXREFPanelObject"},
    {"ACAD_PROXY_OBJECT_WRAPPER", "AcDbProxyObjectWrapper"},
    {"AEC_REFEDIT_STATUS_TRACKER", "AecDbRefEditStatusTracker"},
};

void expect_wrapped_entity(const ExtendedEntity* x, const WrappedClass& k, DwgVersion source, DwgVersion read_from) {
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->data.tag(), 88);
    const auto* r = std::get_if<WrappedRecord>(&x->data.value);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dxf_name, k.dxf_name);
    EXPECT_EQ(r->class_name, k.program_class);
    EXPECT_TRUE(r->values.empty());
    EXPECT_EQ(r->data, wrapped_body_bits(source));
    EXPECT_EQ(r->object_references, kExpectedReferences);
    EXPECT_FALSE(r->record_bytes.empty());
    EXPECT_EQ(r->source_version, static_cast<std::uint8_t>(read_from));
}

}  // namespace

// Each wrapped entity class, from every source version into every target:
// read as inner kind 88 with its class's names, data bits and references;
// its own version gets the record back byte for byte, the others a record
// under the same class that reads back with the same data and references.
TEST(WrappedRecords, EntityOfEachClassSurvivesEveryTarget) {
    for (const WrappedClass& k : kWrappedEntityClasses) {
        for (const DwgVersion source : kTargets) {
            SCOPED_TRACE(std::string(k.program_class) + " from " + std::string(display_dwg_version(source)));
            const Document d = document_for(source);
            const ObjectWriter first = entity_record(d, k.dxf_name, wrapped_body);
            DecodeOutput read;
            const ExtendedEntity* x = read_entity(d, first, read);
            expect_wrapped_entity(x, k, source, source);
            if (!x) continue;
            for (const DwgVersion target : kTargets) {
                SCOPED_TRACE(std::string("into ") + std::string(display_dwg_version(target)));
                const Document t = document_for(target);
                ObjectWriter w = writer_for(t);
                write_entity(w, *read.entities[0]);
                EXPECT_TRUE(w.not_written.empty());
                ASSERT_EQ(w.map_entries.size(), 1u);
                EXPECT_EQ(record_type(w, w.map_entries[0].offset, target), class_number(t, k.dxf_name));
                if (target == source) {
                    EXPECT_EQ(w.output, first.output);
                }
                DecodeOutput back;
                expect_wrapped_entity(read_entity(t, w, back), k, source, target);
            }
        }
    }
}

// The format record keeps its whole record (inner kind 85): copied back
// into its own version, written under its class elsewhere, and read back
// there as a format record again.
TEST(WrappedRecords, FormatRecordSurvivesEveryTarget) {
    for (const DwgVersion source : kTargets) {
        SCOPED_TRACE(display_dwg_version(source));
        const Document d = document_for(source);
        const ObjectWriter first = entity_record(d, "Format", [](RecordWriteCodec& c) { c.bl(std::int32_t{7}); });
        DecodeOutput read;
        const ExtendedEntity* x = read_entity(d, first, read);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->data.tag(), 85);
        const auto* f = std::get_if<FormatRecord>(&x->data.value);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->record_bytes.empty());
        EXPECT_FALSE(f->kind_code.has_value());
        EXPECT_EQ(f->source_version, static_cast<std::uint8_t>(source));
        for (const DwgVersion target : kTargets) {
            SCOPED_TRACE(std::string("into ") + std::string(display_dwg_version(target)));
            const Document t = document_for(target);
            ObjectWriter w = writer_for(t);
            write_entity(w, *read.entities[0]);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, target), class_number(t, "Format"));
            if (target == source) {
                    EXPECT_EQ(w.output, first.output);
                }
            DecodeOutput back;
            const ExtendedEntity* y = read_entity(t, w, back);
            ASSERT_NE(y, nullptr);
            const auto* g = std::get_if<FormatRecord>(&y->data.value);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->source_version, static_cast<std::uint8_t>(target));
        }
    }
}

// Each wrapped object class, from every source version into every target:
// read as a wrapped object with the upper-cased DXF name, the program class,
// the data bits, the references before the null one and the whole record;
// written back byte for byte into its own version and under its class into
// the others, where it reads back alike.
TEST(WrappedRecords, ObjectOfEachClassSurvivesEveryTarget) {
    for (const WrappedClass& k : kWrappedObjectClasses) {
        for (const DwgVersion source : kTargets) {
            SCOPED_TRACE(std::string(k.dxf_name) + " from " + std::string(display_dwg_version(source)));
            const Document d = document_for(source);
            const ObjectWriter first = object_record(d, k.dxf_name);
            const DecodeOutput read = read_as_drawing(d, first);
            ASSERT_EQ(read.objects.size(), 1u);
            const auto check = [&](const NonGraphicalObject& o, DwgVersion read_from) {
                const WrappedObject* x = o.get_if<WrappedObject>();
                ASSERT_NE(x, nullptr) << record_kind_label(o);
                EXPECT_EQ(x->dxf_name, to_upper_ascii(k.dxf_name));
                EXPECT_EQ(x->class_name, k.program_class);
                EXPECT_TRUE(x->values.empty());
                EXPECT_EQ(x->data, wrapped_body_bits(source));
                EXPECT_EQ(x->object_references, kExpectedReferences);
                EXPECT_EQ(x->handle, kOwnHandle);
                EXPECT_EQ(x->owner_handle, d.header.named_objects_dictionary_handle);
                EXPECT_FALSE(x->source.source_bytes.empty());
                EXPECT_EQ(x->source.source_version, static_cast<std::uint8_t>(read_from));
            };
            check(read.objects[0].second, source);
            for (const DwgVersion target : kTargets) {
                SCOPED_TRACE(std::string("into ") + std::string(display_dwg_version(target)));
                const Document t = document_for(target);
                ObjectWriter w = writer_for(t);
                write_nongraphical_object(w, read.objects[0].second);
                EXPECT_TRUE(w.not_written.empty());
                ASSERT_EQ(w.map_entries.size(), 1u);
                EXPECT_EQ(record_type(w, w.map_entries[0].offset, target), class_number(t, k.dxf_name));
                if (target == source) {
                    EXPECT_EQ(w.output, first.output);
                }
                const DecodeOutput back = read_as_drawing(t, w);
                ASSERT_EQ(back.objects.size(), 1u);
                check(back.objects[0].second, target);
            }
        }
    }
}

// The names are compared exactly: an entity class whose program name
// differs in case only is not wrapped and stays kept as it is.
TEST(WrappedRecords, EntityClassNamedInAnotherCaseStaysKept) {
    Document d = document_for(DwgVersion::AC1018);
    ClassRecord c = new_class_record("ACME_WALL", "ptdbwall");
    c.is_entity = true;
    c.item_class_id = 498;
    add_or_update_class(d.classes, c);
    const DecodeOutput out = read_as_drawing(d, entity_record(d, "ACME_WALL", wrapped_body));
    ASSERT_EQ(out.entities.size(), 1u);
    EXPECT_TRUE(out.entities[0]->is<UnknownEntity>());
}
