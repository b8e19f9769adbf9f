#pragma once
// Small records built bit by bit for the framing and dispatch tests.
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/records/codec/record_contract.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace records_test {

using namespace tessark;

inline ObjectSectionContext section_of(std::vector<std::uint8_t> bytes, DwgVersion version) {
    ObjectSectionContext s;
    s.data = share_bytes(std::move(bytes));
    s.version = version;
    s.family = stream_format_family(version);
    return s;
}

// The record bytes with the MS size (and from R2010 the MC handle-stream
// size) in front, as they stand in a section.
inline std::vector<std::uint8_t> with_prefix(const std::vector<std::uint8_t>& record, DwgVersion version,
                                             std::uint64_t handle_bits = 0) {
    std::vector<std::uint8_t> out;
    append_ms_size(out, record.size());
    if (stream_format_family(version) >= FormatFamily::AC24) append_mc_size(out, handle_bits);
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

inline BitWriter bits_for(DwgVersion v) { return BitWriter(stream_format_family(v), v, Encoding::Windows1252); }

}  // namespace records_test

#include <functional>

#include "io/dwg/records/codec/record_common.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace records_test {

// An entity record of `type` with the given stored common fields and body,
// as a section holding that one record at offset 0.
inline ObjectSectionContext entity_section(DwgVersion v, std::uint16_t type, Handle handle, EntityCommonFields f,
                                           const std::function<void(RecordWriteCodec&)>& body = {}) {
    const FormatFamily family = stream_format_family(v);
    MergedStreamWriter m(family, v, Encoding::Windows1252);
    m.data.write_object_type(type);
    if (family == FormatFamily::AC15 || family == FormatFamily::AC18 || family == FormatFamily::AC21)
        m.reserve_size_field();
    m.data.write_handle_reference(0, handle);
    m.data.write_bit_short(0);
    RecordContext ctx = make_record_context(v, Encoding::Windows1252);
    RecordWriteCodec c(m, ctx);
    if (ctx.r2013_plus()) f.ds_bit_stored = true;
    common_entity_fields(c, f);
    if (body) body(c);
    std::vector<std::uint8_t> bytes = m.merge_streams();
    const std::uint64_t hbits = bytes.size() * 8 - static_cast<std::uint64_t>(m.handle_stream_bit);
    return section_of(with_prefix(bytes, v, hbits), v);
}

// Decodes the one record of the section through the dispatch.
inline DecodeOutput decode_one(const ObjectSectionContext& s, std::uint16_t type_code, const RecordLookups& lookups = {},
                               const RecordClassMaps& classes = {}, Handle model = 0x1F, Handle paper = 0x1E,
                               std::uint16_t raw_type = 0) {
    DecodeOutput out;
    out.model_space_block = model;
    out.paper_space_block = paper;
    out.source_version = s.version;
    auto f = read_object_record(s, 0);
    EXPECT_TRUE(f);
    if (!f) return out;
    RecordReadContext ctx{&s, &lookups, &classes, false};
    CatalogEntry e{0x40, 0, raw_type ? raw_type : f->type, type_code};
    read_object(ctx, e, std::move(f->reader), out);
    return out;
}

}  // namespace records_test
