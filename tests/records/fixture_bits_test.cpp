// Every record of every described kind in the fixture drawings, read by the
// production reader and written back by the production writer for the
// drawing's own version, gives its own bits in each of its three streams.
//
// The whole objects section is written as the converter writes it (tables,
// block headers, BLOCK and ENDBLK, the entities of each block with their
// links, the objects), so that every record has the context it is written
// with; each written record is then compared with the source record of the
// same handle, stream by stream. Entities that own records (polylines,
// inserts with attributes) are compared as the owner record itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "records/support/fixture_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// What a record written back may change, by kind and stream, and why.
// Besides these, every kind may store as an absolute pointer a reference
// that the file stored as an offset from the record's own handle (codes 6,
// 8, 10, 12): the writer always writes the pointer code.
struct Allowed {
    std::string_view kind;
    Stream stream;
    std::string_view reason;
};

constexpr std::string_view kDropped = "value read and dropped";
constexpr std::string_view kExtendedData = "extended data item not written back as read";
constexpr std::string_view kFixedCode = "class-numbered record written under its fixed type code";
constexpr std::string_view kNewChildren = "owned vertices and SEQEND written with handles of their own";
constexpr std::string_view kControlEntries = "table control lists the entries the document holds";

// clang-format off
constexpr Allowed kAllowed[] = {
    {"ACDBPLACEHOLDER", Stream::Main, kFixedCode},
    {"LWPOLYLINE", Stream::Main, kFixedCode},
    {"HATCH", Stream::Main, kFixedCode},
    {"VERTEX_2D", Stream::Record, kNewChildren},
    {"SEQEND", Stream::Record, kNewChildren},
    {"SEQEND", Stream::Main, kNewChildren},
    {"SEQEND", Stream::Handles, kNewChildren},
    {"POLYLINE_2D", Stream::Handles, kNewChildren},
    {"POLYLINE_3D", Stream::Handles, kNewChildren},
    {"POLYLINE_MESH", Stream::Handles, kNewChildren},
    {"APPID_CONTROL", Stream::Main, kControlEntries},
    {"APPID_CONTROL", Stream::Handles, kControlEntries},
    {"BLOCK_CONTROL", Stream::Main, kControlEntries},
    {"BLOCK_CONTROL", Stream::Handles, kControlEntries},
    {"DIMSTYLE_CONTROL", Stream::Main, kControlEntries},
    {"DIMSTYLE_CONTROL", Stream::Handles, kControlEntries},
    {"LAYER_CONTROL", Stream::Main, kControlEntries},
    {"LAYER_CONTROL", Stream::Handles, kControlEntries},
    {"LTYPE_CONTROL", Stream::Main, kControlEntries},
    {"LTYPE_CONTROL", Stream::Handles, kControlEntries},
    {"STYLE_CONTROL", Stream::Main, kControlEntries},
    {"STYLE_CONTROL", Stream::Handles, kControlEntries},
    {"VIEW_CONTROL", Stream::Main, kControlEntries},
    {"VIEW_CONTROL", Stream::Handles, kControlEntries},
    {"DIMENSION_ORDINATE", Stream::Main, "measurement written as its points give it"},
    // ac1018_example.dwg: the entities of one block lose an extended-data item.
    {"LINE", Stream::Main, kExtendedData},
    {"MTEXT", Stream::Main, kExtendedData},  // and the frame copy: read and dropped
    {"APPID", Stream::Main, kDropped},
    {"BLOCK_HEADER", Stream::Main, kDropped},
    {"BLOCK_HEADER", Stream::Handles, kDropped},
    {"GROUP", Stream::Main, kDropped},
    {"GROUP", Stream::Strings, kDropped},
    {"IMAGEDEF", Stream::Main, kDropped},
    {"IMAGEDEF", Stream::Handles, kDropped},
    {"LAYER", Stream::Main, kDropped},
    {"LAYOUT", Stream::Main, kDropped},
    {"LTYPE", Stream::Main, kDropped},
    {"LTYPE", Stream::Handles, kDropped},
    {"MLINESTYLE", Stream::Handles, kDropped},
    {"OLE2FRAME", Stream::Main, kDropped},
    {"POLYLINE_3D", Stream::Main, kDropped},  // the flags byte: written with 8 (a 3-D polyline) where the file has 0
    {"SPLINE", Stream::Main, kDropped},
    {"STYLE", Stream::Main, kDropped},
    {"VERTEX_3D", Stream::Main, kDropped},
    {"VERTEX_3D", Stream::Handles, kDropped},
    {"VERTEX_MESH", Stream::Main, kDropped},
    {"VIEWPORT", Stream::Main, kDropped},
    {"VIEWPORT", Stream::Handles, kDropped},
    {"VISUALSTYLE", Stream::Main, kDropped},
};
// clang-format on

const Allowed* allowed(std::string_view kind, Stream s) {
    for (const Allowed& a : kAllowed)
        if (a.kind == kind && a.stream == s) return &a;
    return nullptr;
}

// The references of a handle stream, resolved against the record's own handle.
std::vector<HandleReference> references_of(const RecordStreams& r, const ObjectSectionContext& section, Handle own) {
    std::vector<HandleReference> out;
    BitReader br(share_bytes(r.bytes), r.bytes.size(), section.version, section.encoding);
    br.set_position(r.handles.from);
    while (br.position() + 8 <= r.handles.to) out.push_back(br.read_handle_reference_with_code(own));
    return out;
}

bool is_relative(std::uint8_t code) { return code == 6 || code == 8 || code == 10 || code == 12; }

// Whether two handle streams name the same records in the same order, the
// written one storing as absolute pointers what the file stored as offsets
// from the record's own handle.
bool same_but_relative_codes(const std::vector<HandleReference>& read, const std::vector<HandleReference>& written) {
    if (read.size() != written.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i].handle != written[i].handle) return false;
        if (read[i].code != written[i].code && !(is_relative(read[i].code) && written[i].code >= 2 &&
                                                 written[i].code <= 5))
            return false;
    }
    return true;
}

std::string references_text(const std::vector<HandleReference>& v) {
    std::string t;
    for (const auto& r : v) t += " " + std::to_string(r.code) + ":" + hex_form(r.handle);
    return t;
}

struct KindCount {
    std::size_t compared = 0, matched = 0, not_written = 0;
    std::size_t allowed = 0;   // matched only with an allowed difference
    std::size_t relative = 0;  // handle streams that differ only in relative codes written absolute
    std::map<Stream, std::size_t> differing;
    std::vector<std::string> examples;
};

}  // namespace

TEST(FixtureBits, EveryDescribedRecordWrittenBackForItsOwnVersionGivesItsOwnBits) {
    std::map<std::string, KindCount> kinds;
    std::set<std::pair<std::string, Stream>> used;
    std::size_t drawings = 0;
    for (const ReadDrawing* drawing : every_read_drawing_and_real_fault()) {
        const ReadDrawing& d = *drawing;
        ASSERT_TRUE(d.result) << d.file;
        ++drawings;
        const Document& doc = d.doc();
        ASSERT_EQ(doc.version, d.section.version) << d.file;
        const WrittenObjects written = write_objects_section(doc);
        ObjectSectionContext out = d.section;
        out.data = share_bytes(written.objects);
        std::map<Handle, std::uint64_t> written_at;
        for (const ObjectMapEntry& e : written.object_offsets) written_at.emplace(e.handle, e.offset);

        std::vector<std::pair<Handle, std::int64_t>> source(d.result->object_section->handle_map.begin(),
                                                            d.result->object_section->handle_map.end());
        std::sort(source.begin(), source.end());
        for (const auto& [h, offset] : source) {
            if (offset < 0) continue;
            auto framed = read_object_record(d.section, static_cast<std::uint64_t>(offset));
            if (!framed) continue;
            const std::string kind = described_kind(d, h, framed->type);
            if (kind.empty()) continue;
            KindCount& k = kinds[kind];
            ++k.compared;
            const std::uint16_t code = catalogue_code(d, framed->type);
            const auto at = written_at.find(h);
            if (at == written_at.end()) {
                ++k.not_written;
                if (allowed(kind, Stream::Record)) {
                    used.insert({kind, Stream::Record});
                    ++k.matched;
                    ++k.allowed;
                } else if (k.examples.size() < 3) {
                    k.examples.push_back(d.file + " " + hex_form(h) + " not written");
                }
                continue;
            }
            const auto a = record_streams(d.section, static_cast<std::uint64_t>(offset), d.classes.maps, code);
            const auto b = record_streams(out, at->second, d.classes.maps, code);
            if (!a || !b) {
                ADD_FAILURE() << d.file << " " << hex_form(h) << " " << kind << ": cannot be framed";
                continue;
            }
            if (a->bytes == b->bytes) {
                ++k.matched;
                continue;
            }
            bool same = true, allowed_used = false;
            for (Stream s : {Stream::Main, Stream::Handles, Stream::Strings}) {
                const auto x = stream_bits(*a, s), y = stream_bits(*b, s);
                const auto diff = first_difference(x, y);
                if (!diff) continue;
                std::vector<HandleReference> ra, rb;
                if (s == Stream::Handles) {
                    // The writer stores every reference as an absolute
                    // pointer; a file may store one as an offset.
                    ra = references_of(*a, d.section, h);
                    rb = references_of(*b, out, h);
                    if (same_but_relative_codes(ra, rb)) {
                        ++k.relative;
                        continue;
                    }
                }
                ++k.differing[s];
                if (allowed(kind, s)) {
                    used.insert({kind, s});
                    allowed_used = true;
                    continue;
                }
                same = false;
                if (s == Stream::Handles) {
                    if (k.examples.size() < 3)
                        k.examples.push_back("handles read   " + references_text(ra) + "\n      handles written" +
                                             references_text(rb));
                }
                if (k.examples.size() < 3)
                    k.examples.push_back(d.file + " " + hex_form(h) + " " + stream_name(s) + " at " +
                                         std::to_string(*diff) + " of " + std::to_string(x.size()) + "/" +
                                         std::to_string(y.size()) + "\n      read    " +
                                         bits_text(x, *diff >= 16 ? *diff - 16 : 0, 64) + "\n      written " +
                                         bits_text(y, *diff >= 16 ? *diff - 16 : 0, 64));
            }
            if (same) ++k.matched;
            if (same && allowed_used) ++k.allowed;
        }
    }
    EXPECT_EQ(drawings, every_fixture_drawing().size() + real_fault_drawings().size());
    std::size_t compared = 0, matched = 0;
    for (const auto& [name, k] : kinds) {
        compared += k.compared;
        matched += k.matched;
        std::string streams;
        for (const auto& [s, n] : k.differing) streams += std::string(" ") + stream_name(s) + ":" + std::to_string(n);
        if (k.allowed) streams += " (allowed: " + std::to_string(k.allowed) + ")";
        if (k.relative) streams += " (relative references written absolute: " + std::to_string(k.relative) + ")";
        std::printf("%-26s %6zu compared %6zu matched%s%s\n", name.c_str(), k.compared, k.matched,
                    k.not_written ? (" not-written:" + std::to_string(k.not_written)).c_str() : "", streams.c_str());
        for (const auto& e : k.examples) std::printf("    %s\n", e.c_str());
        EXPECT_EQ(k.matched, k.compared) << name;
    }
    std::printf("records compared %zu, matched %zu\n", compared, matched);
    ::testing::Test::RecordProperty("records_compared", static_cast<int>(compared));
    ::testing::Test::RecordProperty("records_matched", static_cast<int>(matched));
    for (const Allowed& a : kAllowed)
        if (!a.kind.empty() && !used.contains({std::string(a.kind), a.stream}))
            std::printf("allowed difference no longer seen: %s %s\n", std::string(a.kind).c_str(), stream_name(a.stream));
    EXPECT_GT(compared, 10000u);
}

namespace {

// Whether a class (its upper-case DXF name and program class name) has a
// description that reads its object records.
bool object_class_is_described(const std::string& dxf_name, const std::string& program_name) {
    if (const ObjectRow* row = object_row_for_name(dxf_name); row && row->read) return true;
    auto in = [&](auto rows) {
        for (const std::string& n : {dxf_name, program_name}) {
            if (n.empty()) continue;
            if (const auto* row = family_row_for_name(rows, n); row && row->read) return true;
        }
        return false;
    };
    return in(named_object_rows()) || in(assoc_object_rows()) || in(eval_graph_object_rows()) ||
           in(object_context_data_rows());
}

}  // namespace

// No record of a kind that has a description is kept as an unknown record:
// a record kept so is one that the description does not read exactly, and it
// is left out of every target but its own version.
TEST(FixtureBits, NoRecordOfADescribedKindIsKeptAsUnknown) {
    std::map<std::string, std::vector<std::string>> kept;  // kind -> drawing and handle
    for (const ReadDrawing* drawing : every_read_drawing_and_real_fault()) {
        const ReadDrawing& d = *drawing;
        ASSERT_TRUE(d.result) << d.file;
        for (const auto& [h, offset] : d.result->object_section->handle_map) {
            if (offset < 0) continue;
            auto framed = read_object_record(d.section, static_cast<std::uint64_t>(offset));
            if (!framed) continue;
            const std::uint16_t code = catalogue_code(d, framed->type);
            const Document& doc = d.doc();
            std::string dxf_name, program_name;
            if (const auto it = d.classes.maps.class_dxf_names_by_number.find(static_cast<std::int16_t>(framed->type));
                it != d.classes.maps.class_dxf_names_by_number.end())
                dxf_name = to_upper_full(it->second);
            if (const auto it = d.classes.maps.class_names_by_number.find(static_cast<std::int16_t>(framed->type));
                framed->type >= 500 && it != d.classes.maps.class_names_by_number.end())
                program_name = to_upper_full(it->second);
            std::string kind;
            if (is_entity_code(code, d.classes.maps)) {
                const auto at = doc.entity_index.find(h);
                if (at == doc.entity_index.end() || at->second >= doc.entities.size() ||
                    !doc.entities[at->second]->is<UnknownEntity>())
                    continue;
                const EntityRow* row = entity_row_for_code(code);
                if ((!row || !row->read) && !program_name.empty())
                    row = entity_row_for_program_class(d.classes.maps.class_names_by_number.at(
                        static_cast<std::int16_t>(framed->type)));
                if (row && row->read) kind = dxf_name.empty() ? std::string(row->name) : dxf_name;
            } else {
                const auto o = doc.objects.find(h);
                if (o == doc.objects.end() || !o->second.is<UnknownObject>()) continue;
                const ObjectRow* row = (code >= 42 && code <= 142) || code == 499 ? object_row_for_code(code) : nullptr;
                if (row && row->read)
                    kind = dxf_name.empty() ? std::string(row->dxf_name) : dxf_name;
                else if (!dxf_name.empty() && object_class_is_described(dxf_name, program_name))
                    kind = dxf_name;
            }
            if (!kind.empty()) kept[kind].push_back(d.file + " " + hex_form(h));
        }
    }
    for (const auto& [kind, records] : kept) {
        std::string where;
        for (std::size_t i = 0; i < records.size() && i < 3; ++i) where += "\n    " + records[i];
        ADD_FAILURE() << kind << ": " << records.size() << " record(s) kept as unknown" << where;
    }
}
