#pragma once
// Drawings with damaged records, made from real files for the tests of the
// converter and of the clipboard helper: a flat-layout DWG (AC1012 to
// AC1015, whose objects section lies in the file as it is) in which the
// size words of chosen records are overwritten, so that the reader cannot
// frame them and notes each one.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.hpp"

namespace test_drawings {

using Bytes = std::vector<std::uint8_t>;

// Whether a record is one to damage, by the handle it is filed under.
using RecordChoice = std::function<bool(const tessark::Document& read, std::uint64_t handle)>;

// The file with the first two bytes of the chosen records' size words set
// to `size_bytes` (0, 0: a size of 0; 0xFF, 0xFF: a size that runs on into
// the record's data and past the end of the file); none when the file cannot
// be read or its objects section not found in it.
inline std::optional<Bytes> with_record_sizes_damaged(Bytes bytes, const RecordChoice& choose,
                                                      std::uint8_t size_bytes) {
    tessark::DwgReader reader;
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    reader.file = &in;
    auto read = tessark::read_dwg(reader);
    if (!read || !read->object_section) return std::nullopt;
    const auto& section = *read->object_section;
    std::int64_t lowest = -1;
    for (const auto& [h, offset] : section.handle_map)
        if (offset >= 0 && (lowest < 0 || offset < lowest)) lowest = offset;
    if (lowest < 0 || static_cast<std::size_t>(lowest) + 64 > section.bytes.size()) return std::nullopt;
    // The section's place in the file, found by the bytes of its first record.
    const auto from = section.bytes.begin() + lowest;
    const auto at = std::search(bytes.begin(), bytes.end(), from, from + 64);
    if (at == bytes.end()) return std::nullopt;
    const std::ptrdiff_t base = (at - bytes.begin()) - lowest;
    for (const auto& [h, offset] : section.handle_map) {
        const std::ptrdiff_t p = base + offset;
        if (offset < 0 || p < 0 || static_cast<std::size_t>(p) + 2 > bytes.size()) continue;
        if (!choose(read->document, static_cast<std::uint64_t>(h))) continue;
        bytes[static_cast<std::size_t>(p)] = size_bytes;
        bytes[static_cast<std::size_t>(p) + 1] = size_bytes;
    }
    return bytes;
}

// Chooses the drawing's entities other than block begin and end records.
inline bool is_drawn_entity(const tessark::Document& doc, std::uint64_t handle) {
    const auto it = doc.entity_index.find(handle);
    if (it == doc.entity_index.end() || it->second >= doc.entities.size()) return false;
    const tessark::EntityType& e = *doc.entities[it->second];
    return !e.is<tessark::Block>() && !e.is<tessark::BlockEnd>();
}

// The R13 example drawing (1,512 entities) with every entity record
// claiming a size past the end of the file: each gives a read note,
// together more than the 64 KiB at which the converter's log is started
// afresh, and most of what the file held is lost, while its tables, blocks
// and objects still convert.
inline std::optional<Bytes> drawing_with_many_notes(const std::string& fixtures_dir) {
    std::ifstream in(fixtures_dir + "/dwg/ac1012_example_r13.dwg", std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return with_record_sizes_damaged(std::move(bytes), is_drawn_entity, 0xFF);
}

}  // namespace test_drawings
