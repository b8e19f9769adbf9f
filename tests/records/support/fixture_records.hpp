#pragma once
// The fixture drawings: their object records framed, with their kind's DXF
// name (fixed type codes by their name, class-numbered records by their
// class); and a drawing as the converter reads it, its records named by the
// kind that describes them, with the three streams of a framed record, for
// the tests that compare records written back with the records read.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/unicode_upper.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/codec/record_common.hpp"
#include "io/dwg/records/codec/record_contract.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_record_reader.hpp"

namespace tessark::test {

inline std::string fixture_path(const std::string& name) { return std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name; }

inline const std::vector<std::string>& fixture_drawings() {
    static const std::vector<std::string> names = {
        "ac1012_example_r13.dwg",  "ac1014_example_r14.dwg",          "ac1015_example.dwg",
        "ac1015_ts1_allentities_acad2000.dwg", "ac1018_example.dwg",  "ac1018_gradient_hatch_acad2018.dwg",
        "ac1021_example.dwg",      "ac1021_sheet_xrefs_autodesk.dwg", "ac1024_example.dwg",
        "ac1024_leader_mleader_acad2018.dwg", "ac1027_example.dwg",   "ac1027_lt2017_small.dwg",
        "ac1032_example.dwg",      "ac1032_sample_acad2018.dwg"};
    return names;
}

struct FixtureRecord {
    Handle handle = 0;
    std::uint64_t offset = 0;
    std::uint16_t type = 0;
    std::string name;  // upper-case DXF name of the kind
};

struct FixtureDrawing {
    std::string file;
    ObjectSectionContext section;
    RecordClassMaps classes;
    std::vector<FixtureRecord> records;  // ascending handle
};

inline std::string fixed_type_name(std::uint16_t t) {
    switch (t) {
        case 42: return "DICTIONARY";
        case 72: return "GROUP";
        case 73: return "MLINESTYLE";
        case 79: return "XRECORD";
        case 80: return "ACDBPLACEHOLDER";
        case 82: return "LAYOUT";
        default: return {};
    }
}

// Reads a drawing's sections; records that cannot be framed are left out.
inline FixtureDrawing load_drawing(std::istream& in, const std::string& file) {
    FixtureDrawing d;
    d.file = file;
    DwgReader reader;
    reader.file = &in;
    auto result = read_dwg(reader);
    EXPECT_TRUE(result.has_value()) << file;
    if (!result || !result->object_section) return d;
    ObjectSectionReader& s = *result->object_section;
    d.section.data = share_bytes(std::move(s.bytes));
    d.section.family = s.format_family;
    d.section.version = s.version;
    d.section.encoding = s.encoding;
    for (const auto& [key, c] : result->document.classes) {
        d.classes.class_dxf_names_by_number[c.class_number] = c.dxf_name;
        d.classes.class_names_by_number[c.class_number] = c.class_name;
        if (c.is_entity) d.classes.entity_class_numbers.insert(c.class_number);
    }
    std::vector<std::pair<Handle, std::int64_t>> handles(s.handle_map.begin(), s.handle_map.end());
    std::sort(handles.begin(), handles.end());
    for (const auto& [h, offset] : handles) {
        if (offset < 0) continue;
        auto framed = read_object_record(d.section, static_cast<std::uint64_t>(offset));
        if (!framed) continue;
        FixtureRecord r{h, static_cast<std::uint64_t>(offset), framed->type, fixed_type_name(framed->type)};
        if (r.name.empty() && framed->type >= 500) {
            const auto it = d.classes.class_dxf_names_by_number.find(static_cast<std::int16_t>(framed->type));
            if (it != d.classes.class_dxf_names_by_number.end()) r.name = to_upper_full(it->second);
        }
        d.records.push_back(std::move(r));
    }
    return d;
}

inline FixtureDrawing load_fixture(const std::string& file) {
    std::ifstream in(fixture_path(file), std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << fixture_path(file);
    return load_drawing(in, file);
}

inline const std::vector<FixtureDrawing>& all_fixtures() {
    static const std::vector<FixtureDrawing> drawings = [] {
        std::vector<FixtureDrawing> v;
        for (const auto& f : fixture_drawings()) v.push_back(load_fixture(f));
        return v;
    }();
    return drawings;
}

// --- drawings as the converter reads them -------------------------------------
// Every DWG fixture: the drawings of dwg/ and the demo drawing.
inline std::vector<std::string> every_fixture_drawing() {
    const std::string root = TESSARK_FIXTURES_DIR;
    std::vector<std::string> out;
    for (const char* name :
         {"ac1012_example_r13.dwg", "ac1014_example_r14.dwg", "ac1015_example.dwg",
          "ac1015_ts1_allentities_acad2000.dwg", "ac1018_example.dwg", "ac1018_gradient_hatch_acad2018.dwg",
          "ac1021_example.dwg", "ac1021_sheet_xrefs_autodesk.dwg", "ac1024_example.dwg",
          "ac1024_leader_mleader_acad2018.dwg", "ac1027_example.dwg", "ac1027_lt2017_small.dwg",
          "ac1032_example.dwg", "ac1032_sample_acad2018.dwg"})
        out.push_back(root + "/dwg/" + name);
    out.push_back(root + "/demo/grid_plan_ac1021.dwg");
    return out;
}

// The real drawings whose records the description once did not read exactly:
// kept apart from dwg/ (see real-faults/README.md).
inline std::vector<std::string> real_fault_drawings() {
    const std::string root = TESSARK_FIXTURES_DIR;
    std::vector<std::string> out;
    for (const char* name :
         {"ac1015_cone_3dsolid.dwg", "ac1015_mech_acadmech6.dwg", "ac1018_surface_mesh_acad2018.dwg",
          "ac1021_atmos_3dsolids_acad2009.dwg", "ac1024_geodata_attribs.dwg", "ac1032_dynblocks_large_acad2018.dwg"})
        out.push_back(root + "/real-faults/" + name);
    return out;
}

// The table records and controls, by type code.
inline std::string table_kind_name(std::uint16_t code) {
    static const char* const kNames[] = {
        "BLOCK_CONTROL", "BLOCK_HEADER", "LAYER_CONTROL", "LAYER", "STYLE_CONTROL", "STYLE", "", "",
        "LTYPE_CONTROL", "LTYPE", "", "", "VIEW_CONTROL", "VIEW", "UCS_CONTROL", "UCS", "VPORT_CONTROL", "VPORT",
        "APPID_CONTROL", "APPID", "DIMSTYLE_CONTROL", "DIMSTYLE", "VX_CONTROL", "VX_TABLE_RECORD"};
    if (code < 48 || code > 71) return {};
    return kNames[code - 48];
}

// A drawing as the converter reads it: the built document, the objects
// section and the class tables that name its records.
struct ReadDrawing {
    std::string file;
    std::unique_ptr<DwgReadResult> result;
    ObjectSectionContext section;
    ClassTables classes;

    const Document& doc() const { return result->document; }
};

inline ReadDrawing read_drawing(const std::string& path) {
    ReadDrawing d;
    d.file = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << path;
    DwgReader reader;
    reader.file = &in;
    reader.workers = 1;
    auto read = read_dwg(reader);
    EXPECT_TRUE(read.has_value()) << path;
    if (!read || !read->object_section) return d;
    d.result = std::make_unique<DwgReadResult>(std::move(*read));
    const ObjectSectionReader& s = *d.result->object_section;
    d.section.data = share_bytes(s.bytes);
    d.section.family = s.format_family;
    d.section.version = s.version;
    d.section.encoding = s.encoding;
    d.classes = build_class_tables(d.doc().classes);
    return d;
}

// The type code a record is catalogued under (class numbers mapped to the
// code of their class's DXF name).
inline std::uint16_t catalogue_code(const ReadDrawing& d, std::uint16_t raw) {
    if (raw < 500) return raw;
    const auto it = d.classes.type_codes.find(static_cast<std::int16_t>(raw));
    return it != d.classes.type_codes.end() ? it->second : raw;
}

// The kind of a record whose kind has a reading row (its record name, class
// DXF name or table name), or empty when the record is kept without one.
inline std::string described_kind(const ReadDrawing& d, Handle h, std::uint16_t raw) {
    const std::uint16_t code = catalogue_code(d, raw);
    const Document& doc = d.doc();
    if (auto t = table_kind_name(code); !t.empty()) return t;
    std::string class_name;
    if (const auto it = d.classes.maps.class_dxf_names_by_number.find(static_cast<std::int16_t>(raw));
        it != d.classes.maps.class_dxf_names_by_number.end())
        class_name = to_upper_full(it->second);
    if (is_entity_code(code, d.classes.maps)) {
        const EntityRow* row = entity_row_for_code(code);
        if (!row || !row->read) return {};
        const auto at = doc.entity_index.find(h);
        if (at != doc.entity_index.end() && at->second < doc.entities.size() &&
            doc.entities[at->second]->is<UnknownEntity>())
            return {};
        return raw >= 500 && !class_name.empty() ? class_name : std::string(row->name);
    }
    const ObjectRow* row = (code >= 42 && code <= 142) || code == 499 ? object_row_for_code(code) : nullptr;
    if (!row && !class_name.empty()) row = object_row_for_name(class_name);
    const auto o = doc.objects.find(h);
    // A member of the context-data family, read by its class route.
    if (!row && !class_name.empty() && o != doc.objects.end() && o->second.is<ObjectContextData>())
        return class_name;
    // A class-named object, read by its family's class route.
    if (!row && !class_name.empty() && o != doc.objects.end() && o->second.is<NamedObject>()) return class_name;
    // An evaluation-graph object, read by its family's class route.
    if (!row && !class_name.empty() && o != doc.objects.end() && o->second.is<EvalGraphObject>()) return class_name;
    // An associative object, read by its family's class route.
    if (!row && !class_name.empty() && o != doc.objects.end() && o->second.is<AssocObject>()) return class_name;
    if (!row || !row->read) return {};
    if (o != doc.objects.end() && o->second.is<UnknownObject>()) return {};
    if (!class_name.empty()) return class_name;
    return row->dxf_name.empty() ? "TYPE_" + std::to_string(code) : std::string(row->dxf_name);
}

// The three streams of a framed record, as bit ranges of its bytes.
// `Record`: the record as a whole (not written under its handle).
enum class Stream : std::uint8_t { Main, Handles, Strings, Record };
inline const char* stream_name(Stream s) {
    switch (s) {
        case Stream::Main: return "main";
        case Stream::Handles: return "handles";
        case Stream::Strings: return "strings";
        case Stream::Record: return "record";
    }
    return "?";
}

struct BitRange {
    std::uint64_t from = 0, to = 0;
};

struct RecordStreams {
    std::vector<std::uint8_t> bytes;
    std::uint16_t type = 0;
    std::vector<BitRange> main;  // the bit size of the object data left out: it follows from the streams
    BitRange strings, handles;
};

// Frames the record at `offset` and finds its stream extents. The R13/R14
// records hold their bit size after the record start (objects) or the
// graphics (entities): their head is read to find it.
inline std::optional<RecordStreams> record_streams(const ObjectSectionContext& section, std::uint64_t offset,
                                                   const RecordClassMaps& classes, std::uint16_t code) {
    auto framed = read_object_record(section, offset);
    if (!framed) return std::nullopt;
    ObjectReader& r = framed->reader;
    RecordStreams s;
    s.type = framed->type;
    s.bytes = r.copy_record_bytes();
    const std::uint64_t record_bits = s.bytes.size() * 8;
    if (section.family == FormatFamily::AC12) {
        RecordContext ctx = make_record_context(section.version, section.encoding);
        RecordReadCodec c(r, ctx);
        read_handle_and_extended_data(section.family, r, code);
        if (is_entity_code(code, classes)) {
            EntityCommonFields f;
            common_entity_head(c, f);
        } else {
            ObjectCommonFields f;
            common_object_fields(c, f);
        }
        s.main = {{0, static_cast<std::uint64_t>(r.main_end_bit)}};
    } else if (section.family == FormatFamily::AC24) {
        s.main = {{0, static_cast<std::uint64_t>(r.main_end_bit)}};
    } else {
        // AC15/AC18: the reader stands before the bit size; AC21: after it.
        const std::uint64_t size_at = section.family == FormatFamily::AC21 ? r.main.position() - 32 : r.main.position();
        s.main = {{0, size_at}, {size_at + 32, static_cast<std::uint64_t>(r.main_end_bit)}};
    }
    const std::uint64_t handles_at = std::min<std::uint64_t>(static_cast<std::uint64_t>(r.handles_start_bit), record_bits);
    s.strings = {std::min<std::uint64_t>(static_cast<std::uint64_t>(r.main_end_bit), handles_at), handles_at};
    s.handles = {handles_at, record_bits};
    return s;
}

inline bool bit_at(const std::vector<std::uint8_t>& b, std::uint64_t i) {
    return i / 8 < b.size() && ((b[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1u) != 0;
}

// The bits of the ranges, joined.
inline std::vector<bool> range_bits(const std::vector<std::uint8_t>& b, const std::vector<BitRange>& ranges) {
    std::vector<bool> out;
    for (const BitRange& r : ranges)
        for (std::uint64_t i = r.from; i < r.to; ++i) out.push_back(bit_at(b, i));
    return out;
}

inline std::vector<bool> stream_bits(const RecordStreams& s, Stream which) {
    switch (which) {
        case Stream::Main: return range_bits(s.bytes, s.main);
        case Stream::Strings: return range_bits(s.bytes, {s.strings});
        case Stream::Handles: return range_bits(s.bytes, {s.handles});
        case Stream::Record: break;
    }
    return {};
}

// The first bit where two bit strings differ (the shorter's length when one
// is the start of the other), or none.
inline std::optional<std::size_t> first_difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    if (a.size() != b.size()) return n;
    return std::nullopt;
}

inline std::string bits_text(const std::vector<bool>& v, std::size_t from, std::size_t n) {
    std::string s;
    for (std::size_t i = from; i < v.size() && i < from + n; ++i) s += v[i] ? '1' : '0';
    return s;
}

// --- bodies of real records ---------------------------------------------------

// A fixture entity body read through a description and written back through
// it for the record's own version: the bits of the main data and of the
// handle stream that the body took when read (from the end of the common
// entity data) and that it gave when written. (The string data of a lone
// body has no frame to compare with; the whole-record test compares it.)
struct BodyBits {
    std::vector<bool> read[2], written[2];  // main, handles
    bool same() const { return read[0] == written[0] && read[1] == written[1]; }
};

inline std::vector<bool> reader_bits(const BitReader& r, std::uint64_t from, std::uint64_t to) {
    BitReader copy = r;
    copy.set_position(from);
    std::vector<bool> out;
    for (std::uint64_t i = from; i < to; ++i) out.push_back(copy.read_bit());
    return out;
}
inline std::vector<bool> written_bits(const std::vector<std::uint8_t>& bytes, std::uint64_t n) {
    std::vector<bool> out;
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(bit_at(bytes, i));
    return out;
}

// `fields(codec, model)` over the body of the entity record at `offset`;
// `model` is what the read gave (for the test's own checks).
template <class K, class Fields>
BodyBits body_bits(const ObjectSectionContext& section, std::uint64_t offset, std::uint16_t code, K& model,
                   Fields&& fields) {
    BodyBits out;
    auto framed = read_object_record(section, offset);
    EXPECT_TRUE(framed.has_value());
    if (!framed) return out;
    ObjectReader& r = framed->reader;
    RecordContext ctx = make_record_context(section.version, section.encoding);
    ctx.family = section.family;
    read_handle_and_extended_data(section.family, r, code);
    RecordReadCodec c(r, ctx);
    EntityCommonFields common;
    common.ds_bit_stored = ctx.r2013_plus();
    common_entity_fields(c, common);
    const std::uint64_t m0 = r.main.position(), h0 = r.handle_reader().position();
    fields(c, model);
    out.read[0] = reader_bits(r.main, m0, r.main.position());
    out.read[1] = reader_bits(r.handle_reader(), h0, r.handle_reader().position());
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    RecordWriteCodec wc(w, ctx);
    fields(wc, std::as_const(model));
    auto take = [](BitWriter& b) {
        const std::uint64_t n = b.position();
        b.flush_pending_byte();
        return written_bits(b.buffer(), n);
    };
    out.written[0] = take(w.data);
    out.written[1] = take(w.handles);
    return out;
}

// Every fixture drawing read once for the whole test program.
inline const std::vector<ReadDrawing>& every_read_drawing() {
    static const std::vector<ReadDrawing> drawings = [] {
        std::vector<ReadDrawing> v;
        for (const std::string& path : every_fixture_drawing()) v.push_back(read_drawing(path));
        return v;
    }();
    return drawings;
}

// The real-fault drawings read once for the whole test program.
inline const std::vector<ReadDrawing>& real_fault_read_drawings() {
    static const std::vector<ReadDrawing> drawings = [] {
        std::vector<ReadDrawing> v;
        for (const std::string& path : real_fault_drawings()) v.push_back(read_drawing(path));
        return v;
    }();
    return drawings;
}

// The fixture drawings and the real-fault drawings.
inline std::vector<const ReadDrawing*> every_read_drawing_and_real_fault() {
    std::vector<const ReadDrawing*> out;
    for (const ReadDrawing& d : every_read_drawing()) out.push_back(&d);
    for (const ReadDrawing& d : real_fault_read_drawings()) out.push_back(&d);
    return out;
}

// Every record of the fixture drawings whose catalogue code is in `codes`.
template <class F>
void for_each_fixture_entity(std::initializer_list<std::uint16_t> codes, F&& f) {
    for (const ReadDrawing& d : every_read_drawing()) {
        EXPECT_TRUE(d.result) << d.file;
        if (!d.result) continue;
        std::vector<std::pair<Handle, std::int64_t>> records(d.result->object_section->handle_map.begin(),
                                                             d.result->object_section->handle_map.end());
        std::sort(records.begin(), records.end());
        for (const auto& [h, offset] : records) {
            if (offset < 0) continue;
            auto framed = read_object_record(d.section, static_cast<std::uint64_t>(offset));
            if (!framed) continue;
            const std::uint16_t code = catalogue_code(d, framed->type);
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) continue;
            f(d, h, static_cast<std::uint64_t>(offset), code);
        }
    }
}

}  // namespace tessark::test
