#pragma once
// Writes records with the object writer and reads them back with the record
// reader, for the round-trip tests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/document.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_stream_readers/object_record_reader.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace record_writer_test {

using namespace tessark;

inline constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                          DwgVersion::AC1024, DwgVersion::AC1027};

inline Document document_for(DwgVersion v) {
    Document d = new_document();
    d.version = v;
    return d;
}

inline Handle model_space(const Document& d) { return d.block_records.get("*Model_Space")->handle; }
inline Handle paper_space(const Document& d) { return d.block_records.get("*Paper_Space")->handle; }

inline RecordLookups lookups_of(const Document& d) {
    RecordLookups l;
    for (const auto& [k, e] : d.layers.entries) l.layer_names[e.handle] = e.name;
    for (const auto& [k, e] : d.line_types.entries) l.line_type_names[e.handle] = e.name;
    return l;
}

inline ObjectWriter writer_for(const Document& d) {
    auto w = new_object_writer(d);
    EXPECT_TRUE(w);
    return std::move(*w);
}

// The type code (OT) a written record begins with.
inline std::uint16_t record_type(const ObjectWriter& w, std::size_t offset, DwgVersion v) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = v;
    s.family = stream_format_family(v);
    auto f = read_object_record(s, offset);
    EXPECT_TRUE(f);
    return f ? f->type : 0;
}

// Every record of the writer's output read back through the dispatch.
inline DecodeOutput read_back(const Document& d, const ObjectWriter& w, const RecordClassMaps& classes = {}) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    const RecordLookups lookups = lookups_of(d);
    RecordReadContext ctx{&s, &lookups, &classes, false};
    DecodeOutput out;
    out.model_space_block = model_space(d);
    out.paper_space_block = paper_space(d);
    out.source_version = w.version;
    for (const ObjectOffset& e : w.map_entries) {
        auto f = read_object_record(s, e.offset);
        EXPECT_TRUE(f) << "record at " << e.offset;
        if (!f) continue;
        CatalogEntry entry{e.handle, e.offset, f->type, f->type};
        read_object(ctx, entry, std::move(f->reader), out);
    }
    return out;
}

// Writes one entity and reads it back.
inline EntityType round_trip(Document& d, EntityType e) {
    auto& c = entity_common_mut(e);
    if (c.handle == 0) c.handle = 0x100;
    if (c.owner_handle == 0) c.owner_handle = model_space(d);
    ObjectWriter w = writer_for(d);
    write_entity(w, e);
    const DecodeOutput out = read_back(d, w);
    EXPECT_EQ(out.entities.size(), 1u);
    if (out.entities.empty()) return {};
    return *out.entities.front();
}

}  // namespace record_writer_test
