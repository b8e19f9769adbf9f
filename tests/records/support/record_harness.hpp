#pragma once
// The one harness of the record tests.
//
// - Field level: a body written through the write codec into the three
//   streams of a record, kept apart as a framed record keeps them
//   (`write_with`, `write_streams`), a reader over them (`reader_over`), and
//   the bits written compared with bits known from the format
//   (`KnownBits`, `expect_stream_bits`).
// - Record level: whole records written by the object writer into a
//   document's target and read back through the dispatch (`writer_for`,
//   `read_back`, `round_trip` of an entity).
//
// Round trips through one description cannot see a field that is wrong in
// both directions; the bits of real records (fixture_bits_test.cpp) and the
// known bits here can.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark::test {

inline constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                          DwgVersion::AC1024, DwgVersion::AC1027};
inline constexpr DwgVersion kAllVersions[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                              DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                              DwgVersion::AC1027, DwgVersion::AC1032};

inline RecordContext context_for(DwgVersion v) { return make_record_context(v, Encoding::Windows1252); }

// --- field level ---------------------------------------------------------------

// The three streams of a body written without record framing; `data_bits`
// is the length of the main data before its last byte was filled.
struct WrittenBody {
    std::vector<std::uint8_t> data, strings, handles;
    std::uint64_t data_bits = 0, strings_bits = 0, handles_bits = 0;
};

inline std::vector<std::uint8_t> whole_bytes(BitWriter& w) {
    w.align_to_byte();
    return w.take_buffer();
}

// Runs `write(codec)` over fresh streams for `ctx`.
template <class Write>
WrittenBody write_streams(const RecordContext& ctx, Write&& write) {
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    RecordWriteCodec c(w, ctx);
    write(c);
    WrittenBody out;
    out.data_bits = w.data.position();
    out.strings_bits = w.strings.position();
    out.handles_bits = w.handles.position();
    out.data = whole_bytes(w.data);
    out.strings = whole_bytes(w.strings);
    out.handles = whole_bytes(w.handles);
    return out;
}
template <class Write>
WrittenBody write_streams(DwgVersion version, Write&& write) {
    return write_streams(context_for(version), std::forward<Write>(write));
}

// `write(codec, k)` over fresh streams.
template <class K, class Write>
WrittenBody write_with(const RecordContext& ctx, const K& k, Write&& write) {
    return write_streams(ctx, [&](RecordWriteCodec& c) { write(c, k); });
}

// A reader over the written streams; `own_handle` is the base of relative references.
inline ObjectReader reader_over(const WrittenBody& body, const RecordContext& ctx, Handle own_handle = 0x100) {
    ObjectReader r;
    r.version = ctx.version;
    r.own_handle = own_handle;
    r.main = BitReader(share_bytes(body.data), body.data.size(), ctx.version, ctx.encoding);
    if (ctx.family >= FormatFamily::AC21) {
        r.strings = BitReader(share_bytes(body.strings), body.strings.size(), ctx.version, ctx.encoding);
        r.separate_strings = true;
    }
    // Handles are written into the handle stream in every version.
    r.handles = BitReader(share_bytes(body.handles), body.handles.size(), ctx.version, ctx.encoding);
    r.handles_start_bit = static_cast<std::int64_t>(body.data.size() * 8);
    r.main_end_bit = r.handles_start_bit;
    return r;
}
inline ObjectReader reader_over(const WrittenBody& body, DwgVersion version, Handle own_handle = 0x100) {
    return reader_over(body, context_for(version), own_handle);
}

// Writes `value` through `fields`, reads it back through the same `fields`.
template <class T, class Fields>
T round_trip(DwgVersion version, const T& value, Fields&& fields) {
    const RecordContext ctx = context_for(version);
    const WrittenBody s = write_streams(ctx, [&](RecordWriteCodec& c) { fields(c, value); });
    ObjectReader r = reader_over(s, ctx);
    RecordReadCodec c(r, ctx);
    T out{};
    fields(c, out);
    return out;
}

// read(write(k)) through the kind's read_body and write_body.
template <class K>
K round_trip(const K& k, DwgVersion v) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = write_with(ctx, k, [](RecordWriteCodec& c, const K& x) { write_body(c, x); });
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    K out{};
    read_body(rc, out);
    return out;
}

// Bits known from the format, spelled out: literal bit text (spaces are
// left out) and the bits of raw little-endian values, each byte high bit
// first, as the streams hold them.
class KnownBits {
public:
    KnownBits& bits(std::string_view text) {
        for (const char ch : text)
            if (ch == '0' || ch == '1') s_ += ch;
        return *this;
    }
    KnownBits& raw(std::uint64_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    KnownBits& raw_double(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        return raw(v, 8);
    }
    KnownBits& byte(std::uint8_t b) {
        for (int i = 7; i >= 0; --i) s_ += ((b >> i) & 1u) ? '1' : '0';
        return *this;
    }
    // The compressed numbers: BD 0.0 as 10, 1.0 as 01, else 00 and the raw
    // double; BS and BL 0 as 10, a value below 256 as 01 and one byte, BS
    // 256 as 11, else 00 and the raw value.
    KnownBits& bd(double d) {
        if (d == 0.0) return bits("10");
        if (d == 1.0) return bits("01");
        return bits("00").raw_double(d);
    }
    KnownBits& bs(std::int16_t v) {
        if (v == 0) return bits("10");
        if (v == 256) return bits("11");
        if (v > 0 && v < 256) return bits("01").byte(static_cast<std::uint8_t>(v));
        return bits("00").raw(static_cast<std::uint16_t>(v), 2);
    }
    KnownBits& bl(std::int32_t v) {
        if (v == 0) return bits("10");
        if (v > 0 && v < 256) return bits("01").byte(static_cast<std::uint8_t>(v));
        return bits("00").raw(static_cast<std::uint32_t>(v), 4);
    }
    // A reference: the code and the byte count in one byte, then the
    // handle's bytes, high byte first.
    KnownBits& h(std::uint8_t code, Handle v) {
        std::vector<std::uint8_t> b;
        for (Handle x = v; x != 0; x >>= 8) b.insert(b.begin(), static_cast<std::uint8_t>(x));
        byte(static_cast<std::uint8_t>((code << 4) | b.size()));
        for (const std::uint8_t x : b) byte(x);
        return *this;
    }
    const std::string& text() const { return s_; }
    // The bits as bytes, the last one filled with zeros.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out((s_.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < s_.size(); ++i)
            if (s_[i] == '1') out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        return out;
    }

private:
    std::string s_;
};

// The first `n` bits of a stream as text.
inline std::string bit_text(const std::vector<std::uint8_t>& bytes, std::uint64_t n) {
    std::string s;
    for (std::uint64_t i = 0; i < n && i / 8 < bytes.size(); ++i)
        s += ((bytes[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1u) ? '1' : '0';
    return s;
}

// Streams holding the known bits, to be read.
inline WrittenBody body_of(const KnownBits& main, const KnownBits& handles = {}, const KnownBits& strings = {}) {
    WrittenBody b;
    b.data = main.bytes();
    b.handles = handles.bytes();
    b.strings = strings.bytes();
    b.data_bits = main.text().size();
    b.handles_bits = handles.text().size();
    b.strings_bits = strings.text().size();
    return b;
}

// The written main data and handle stream are exactly the known bits.
inline void expect_stream_bits(const WrittenBody& w, const KnownBits& main, const KnownBits& handles) {
    EXPECT_EQ(bit_text(w.data, w.data_bits), main.text()) << "main stream";
    EXPECT_EQ(bit_text(w.handles, w.handles_bits), handles.text()) << "handle stream";
}

// --- record level --------------------------------------------------------------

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

// The class maps a drawing's reader builds from the drawing's classes.
inline RecordClassMaps class_maps(const Document& d) {
    RecordClassMaps m;
    for (const auto& [key, c] : d.classes) {
        m.class_names_by_number[c.class_number] = c.class_name;
        m.class_dxf_names_by_number[c.class_number] = c.dxf_name;
        if (c.is_entity || c.item_class_id == 498) m.entity_class_numbers.insert(c.class_number);
    }
    return m;
}

// The class number of the drawing's class with this DXF name.
inline std::uint16_t class_number(const Document& d, std::string_view dxf_name) {
    const ClassRecord* c = find_class(d.classes, dxf_name);
    EXPECT_NE(c, nullptr) << dxf_name;
    return c ? static_cast<std::uint16_t>(c->class_number) : 0;
}

// The records of the writer's output read through the dispatch as a
// drawing's reader reads them: catalogue codes by class name, the class
// number as the record states it, the drawing's layer, text-style and
// dimension-style names; `photometric`: whether the drawing's lighting
// units are photometric.
inline DecodeOutput read_as_drawing(const Document& d, const ObjectWriter& w, bool photometric = false) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    RecordLookups lookups = lookups_of(d);
    for (const auto& [k, e] : d.text_styles.entries) lookups.text_style_names[e.handle] = e.name;
    for (const auto& [k, e] : d.dim_styles.entries) lookups.dimension_style_names[e.handle] = e.name;
    const RecordClassMaps classes = class_maps(d);
    RecordReadContext ctx{&s, &lookups, &classes, photometric};
    DecodeOutput out;
    out.model_space_block = model_space(d);
    out.paper_space_block = paper_space(d);
    out.source_version = w.version;
    for (const ObjectOffset& m : w.map_entries) {
        auto f = read_object_record(s, m.offset);
        EXPECT_TRUE(f);
        if (!f) continue;
        std::uint16_t code = f->type;
        if (auto it = classes.class_dxf_names_by_number.find(static_cast<std::int16_t>(f->type));
            it != classes.class_dxf_names_by_number.end())
            code = record_type_code_for_class(it->second).value_or(f->type);
        read_object(ctx, CatalogEntry{m.handle, m.offset, f->type, code}, std::move(f->reader), out);
    }
    return out;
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

}  // namespace tessark::test

// The record-level tests name the harness by this name.
namespace record_writer_test {
using namespace tessark;
using namespace tessark::test;
}  // namespace record_writer_test
