// Writing side of the data store that holds modeler data from AC1027 on.
#include "io/dwg/sections/data_store_writer.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "io/dwg/sections/small_sections.hpp"

namespace tessark {

namespace {

constexpr std::uint8_t kPad = 0x70;
constexpr std::size_t kSegmentHeaderSize = 48;
constexpr std::size_t kEntrySize = 20;
constexpr std::size_t kFixedSegmentSize = 448;
constexpr std::size_t kSegmentIndexSize = 192;
constexpr std::size_t kFileHeaderSize = 128;

std::size_t round_up16(std::size_t n) { return (n + 15) / 16 * 16; }

// The 48-byte segment header.
void append_segment_header(std::vector<std::uint8_t>& out, std::string_view name, std::uint32_t index,
                           std::uint64_t size, std::uint32_t value32, std::uint32_t value36) {
    le::put_u8(out, 0xAC);
    le::put_u8(out, 0xD5);
    out.insert(out.end(), name.begin(), name.end());
    le::put_u32(out, index);
    le::put_u32(out, 0);
    le::put_u64(out, size);
    le::put_u32(out, 1);
    le::put_u32(out, 0);
    le::put_u32(out, value32);
    le::put_u32(out, value36);
    append_fill(out, 8, 0x55);
}

void pad_to(std::vector<std::uint8_t>& out, std::size_t start, std::size_t size) {
    if (out.size() < start + size) append_fill(out, start + size - out.size(), kPad);
}

using Row = std::array<std::uint8_t, 16>;

// One of the two fixed 448-byte schema segments: header, fixed rows, a count
// of names and the names each ended by a zero byte, then padding.
void append_fixed_segment(std::vector<std::uint8_t>& out, std::string_view name, std::uint32_t index,
                          std::uint32_t value32, std::initializer_list<Row> rows,
                          std::initializer_list<std::string_view> names) {
    const std::size_t start = out.size();
    append_segment_header(out, name, index, kFixedSegmentSize, value32, 0);
    for (const Row& row : rows) append_bytes(out, row);
    le::put_u32(out, static_cast<std::uint32_t>(names.size()));
    for (std::string_view n : names) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
    }
    pad_to(out, start, kFixedSegmentSize);
}

void append_schema_data_segment(std::vector<std::uint8_t>& out) {
    append_fixed_segment(out, "schdat", 5, 20, {
        {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x08, 0, 0, 0, 0x01, 0, 0, 0},
        {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x08, 0, 0, 0, 0x00, 0, 0, 0},
        {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x08, 0, 0, 0, 0x01, 0, 0, 0},
        {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x08, 0, 0, 0, 0x00, 0, 0, 0},
        {0x02, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0, 0},
        {0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0},
        {0x02, 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0},
        {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0},
        {0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0},
        {0x02, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0},
        {0, 0, 0x01, 0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0x01, 0, 0, 0},
        {0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0x01, 0},
        {0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0x05, 0, 0, 0},
        {0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x08, 0, 0, 0, 0x06, 0},
        {0, 0, 0x07, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0x73, 0x73, 0x73},
    }, {"AcDbDs::ID", "Thumbnail_Data", "ASM_Data", "AcDbDs::TreatedAsObjectData", "AcDbDs::Legacy",
          "AcDs:Indexable", "AcDbDs::HandleAttribute"});
}

void append_schema_index_segment(std::vector<std::uint8_t>& out) {
    append_fixed_segment(out, "schidx", 6, 15, {
        {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0},
        {0x40, 0, 0, 0, 0x01, 0, 0, 0, 0x05, 0, 0, 0, 0x80, 0, 0, 0},
        {0x02, 0, 0, 0, 0x05, 0, 0, 0, 0xC0, 0, 0, 0, 0x03, 0, 0, 0},
        {0x05, 0, 0, 0, 0xD2, 0, 0, 0, 0x04, 0, 0, 0, 0x05, 0, 0, 0},
        {0xE4, 0, 0, 0, 0x05, 0, 0, 0, 0x05, 0, 0, 0, 0xF6, 0, 0, 0},
        {0x0C, 0xF1, 0x0A, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0},
        {0x05, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x05, 0, 0, 0},
        {0x08, 0, 0, 0, 0x03, 0, 0, 0, 0x05, 0, 0, 0, 0x10, 0, 0, 0},
        {0x04, 0, 0, 0, 0x05, 0, 0, 0, 0x18, 0, 0, 0, 0x05, 0, 0, 0},
        {0x05, 0, 0, 0, 0x20, 0, 0, 0, 0x02, 0, 0, 0, 0x05, 0, 0, 0},
        {0x28, 0, 0, 0, 0x03, 0, 0, 0, 0x05, 0, 0, 0, 0x30, 0, 0, 0},
        {0x04, 0, 0, 0, 0x05, 0, 0, 0, 0x38, 0, 0, 0, 0x05, 0, 0, 0},
    }, {"AcDb_Thumbnail_Schema", "AcDb3DSolid_ASM_Data", "AcDbDs::TreatedAsObjectDataSchema",
          "AcDbDs::LegacySchema", "AcDbDs::IndexedPropertySchema", "AcDbDs::HandleAttributeSchema"});
}

// The main data segment: the entry table, then the data of every record in
// order. Entry k holds 20, k, the handle's low 32 bits, 0 and the offset of
// its data from the start of the data area; a closing entry (handle 0, the
// offset of the data's end) bounds the last record, since the reader takes a
// table of fewer than two entries as empty.
std::vector<std::uint8_t> build_main_data_segment(std::span<const DataStoreRecord> records) {
    const std::size_t entries = records.size() + 1;
    std::size_t data_length = 0;
    for (const auto& r : records) data_length += r.bytes.size();
    const std::size_t size = round_up16(kSegmentHeaderSize + kEntrySize * entries + data_length);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    append_segment_header(out, "_data_", 2, size, 0, 5);
    std::uint32_t offset = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        le::put_u32(out, static_cast<std::uint32_t>(kEntrySize));
        le::put_u32(out, static_cast<std::uint32_t>(k + 1));
        le::put_u32(out, static_cast<std::uint32_t>(records[k].handle));
        le::put_u32(out, 0);
        le::put_u32(out, offset);
        offset += static_cast<std::uint32_t>(records[k].bytes.size());
    }
    le::put_u32(out, static_cast<std::uint32_t>(kEntrySize));
    le::put_u32(out, static_cast<std::uint32_t>(entries));
    le::put_u32(out, 0);
    le::put_u32(out, 0);
    le::put_u32(out, offset);
    for (const auto& r : records) append_bytes(out, r.bytes);
    pad_to(out, 0, size);
    return out;
}

// The data index: its entry count, 0, an empty entry 0, then per record the
// segment, the offset of its entry in the table and 1. Entry 0 stays empty
// as in real files, whose search segment numbers the records from 1.
std::vector<std::uint8_t> build_data_index_segment(std::size_t record_count) {
    const std::size_t size = std::max<std::size_t>(128, round_up16(68 + 12 * record_count));
    std::vector<std::uint8_t> out;
    out.reserve(size);
    append_segment_header(out, "datidx", 4, size, 0, 0);
    le::put_u32(out, static_cast<std::uint32_t>(record_count + 1));
    le::put_u32(out, 0);
    for (int i = 0; i < 3; ++i) le::put_u32(out, 0);
    for (std::size_t k = 0; k < record_count; ++k) {
        le::put_u32(out, 2);
        le::put_u32(out, static_cast<std::uint32_t>(kEntrySize * k));
        le::put_u32(out, 1);
    }
    pad_to(out, 0, size);
    return out;
}

}  // namespace

std::vector<std::uint8_t> build_search_segment(std::span<const Handle> handles) {
    const std::size_t m = handles.size();
    std::vector<std::uint8_t> body;
    // Two schemas in the order of their numbers, as real files hold them:
    // schema 0 (the thumbnails, none here), then schema 1 (the modeler
    // data). Each: its number, its record count, per record 0 and its data
    // index entry (counted from 1), then 0, 1, 0, the count again and per
    // record, by handle, the handle, 1 and its index entry (64 bits each).
    for (std::uint32_t v : {2u, 0u, 0u, 0u, 1u, 0u, 0u}) le::put_u32(body, v);
    for (std::uint32_t v : {1u, static_cast<std::uint32_t>(m)}) le::put_u32(body, v);
    for (std::size_t k = 0; k < m; ++k) {
        le::put_u32(body, 0);
        le::put_u32(body, static_cast<std::uint32_t>(k + 1));
    }
    for (std::uint32_t v : {0u, 1u, 0u, static_cast<std::uint32_t>(m)}) le::put_u32(body, v);
    std::vector<std::size_t> order(m);
    for (std::size_t k = 0; k < m; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return static_cast<std::uint32_t>(handles[a]) < static_cast<std::uint32_t>(handles[b]);
    });
    for (std::size_t k : order) {
        le::put_u64(body, static_cast<std::uint32_t>(handles[k]));
        le::put_u64(body, 1);
        le::put_u64(body, k + 1);
    }

    const std::size_t size = std::max<std::size_t>(192, round_up16(kSegmentHeaderSize + body.size()));
    std::vector<std::uint8_t> out;
    out.reserve(size);
    append_segment_header(out, "search", 7, size, 0, 0);
    append_bytes(out, body);
    pad_to(out, 0, size);
    return out;
}

std::vector<std::uint8_t> build_acds_section(const Document& document, DwgVersion version,
                                             std::span<const DataStoreRecord> records) {
    // The stored section is reused when nothing it holds has changed.
    std::vector<DataStoreFingerprint> prints;
    prints.reserve(records.size());
    for (const auto& r : records) prints.push_back({r.handle, r.bytes.size(), modeler_data_digest(r.bytes)});
    std::stable_sort(prints.begin(), prints.end(),
                     [](const DataStoreFingerprint& a, const DataStoreFingerprint& b) { return a.handle < b.handle; });
    if (document.source_data_store && static_cast<std::uint8_t>(version) == document.source_version &&
        prints == document.data_store_fingerprints)
        return *document.source_data_store;

    std::vector<Handle> handles;
    handles.reserve(records.size());
    for (const auto& r : records) handles.push_back(r.handle);
    const std::vector<std::uint8_t> data = build_main_data_segment(records);
    const std::vector<std::uint8_t> index = build_data_index_segment(records.size());
    const std::vector<std::uint8_t> search = build_search_segment(handles);
    const std::uint64_t d = data.size(), n = index.size(), s = search.size();
    const std::uint64_t c = d + n + s + 1088;

    std::vector<std::uint8_t> out;
    out.reserve(c + kSegmentIndexSize);
    // File header.
    out.insert(out.end(), {'j', 'a', 'r', 'd'});
    for (std::uint32_t v : {128u, 2u, 2u, 0u, 1u, static_cast<std::uint32_t>(c), 0u, 8u, 6u, 4u, 7u, 0u,
                            static_cast<std::uint32_t>(c + kSegmentIndexSize)})
        le::put_u32(out, v);
    pad_to(out, 0, kFileHeaderSize);
    // The '_data_' segments, the indexes and the search segment.
    append_bytes(out, data);
    {
        const std::size_t start = out.size();
        append_segment_header(out, "_data_", 3, 64, 0, 4);
        append_fill(out, 16, 0x62);
        pad_to(out, start, 64);
    }
    append_bytes(out, index);
    append_schema_data_segment(out);
    append_schema_index_segment(out);
    append_bytes(out, search);
    // The segment index: offset and size of segments 0 to 7.
    const std::size_t start = out.size();
    append_segment_header(out, "segidx", 1, kSegmentIndexSize, 0, 0);
    const std::uint64_t table[8][2] = {{0, 0},
                                       {c, kSegmentIndexSize},
                                       {kFileHeaderSize, d},
                                       {kFileHeaderSize + d, 64},
                                       {192 + d, n},
                                       {192 + d + n, kFixedSegmentSize},
                                       {640 + d + n, kFixedSegmentSize},
                                       {1088 + d + n, s}};
    for (const auto& e : table) {
        le::put_u64(out, e[0]);
        le::put_u32(out, static_cast<std::uint32_t>(e[1]));
    }
    pad_to(out, start, kSegmentIndexSize);
    return out;
}

}  // namespace tessark
