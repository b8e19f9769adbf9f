#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"

namespace builder_test {

inline std::string fixtures_dir() { return TESSARK_FIXTURES_DIR; }
inline std::string dwg_fixture(const std::string& name) { return fixtures_dir() + "/dwg/" + name; }

inline const std::vector<std::string>& fixture_names() {
    static const std::vector<std::string> names = {
        "ac1012_example_r13.dwg",          "ac1014_example_r14.dwg",
        "ac1015_example.dwg",              "ac1015_ts1_allentities_acad2000.dwg",
        "ac1018_example.dwg",              "ac1018_gradient_hatch_acad2018.dwg",
        "ac1021_example.dwg",              "ac1021_sheet_xrefs_autodesk.dwg",
        "ac1024_example.dwg",              "ac1024_leader_mleader_acad2018.dwg",
        "ac1027_example.dwg",              "ac1027_lt2017_small.dwg",
        "ac1032_example.dwg",              "ac1032_sample_acad2018.dwg",
    };
    return names;
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) ADD_FAILURE() << "missing fixture " << path;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The drawing as the writer writes it (in the document's version).
inline std::vector<std::uint8_t> write_bytes(const tessark::Document& doc) {
    std::ostringstream out(std::ios::binary);
    auto status = tessark::write_dwg(out, doc);
    EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().to_string());
    const std::string s = out.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

inline tessark::Result<tessark::DwgReadResult> read_bytes(const std::vector<std::uint8_t>& bytes,
                                                          std::size_t workers = 0, bool failsafe = false) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    tessark::DwgReader reader;
    reader.file = &in;
    reader.workers = workers;
    reader.failsafe = failsafe;
    return tessark::read_dwg(reader);
}

// A copy of a flat (AC1012 to AC1015) drawing in which every record of the
// objects section claims a size of 0, so that none can be read; the handle
// map and the other sections stay intact. Empty when the section is not
// found in the file.
inline std::vector<std::uint8_t> with_every_record_emptied(const std::vector<std::uint8_t>& file) {
    auto first = read_bytes(file);
    if (!first || !first->object_section) return {};
    const tessark::ObjectSectionReader& section = *first->object_section;
    std::int64_t lowest = -1;
    for (const auto& [h, offset] : section.handle_map)
        if (offset >= 0 && (lowest < 0 || offset < lowest)) lowest = offset;
    if (lowest < 0 || static_cast<std::size_t>(lowest) + 64 > section.bytes.size()) return {};
    // Where the section's bytes lie in the file: found by the bytes of its first record.
    const auto from = section.bytes.begin() + lowest;
    const auto at = std::search(file.begin(), file.end(), from, from + 64);
    if (at == file.end()) return {};
    const std::ptrdiff_t base = (at - file.begin()) - lowest;
    std::vector<std::uint8_t> out = file;
    for (const auto& [h, offset] : section.handle_map) {
        const std::ptrdiff_t p = base + offset;
        if (offset < 0 || p < 0 || static_cast<std::size_t>(p) + 2 > out.size()) continue;
        out[static_cast<std::size_t>(p)] = 0;
        out[static_cast<std::size_t>(p) + 1] = 0;
    }
    return out;
}

// The expected counts: (file, scope, name) -> count.
inline std::map<std::tuple<std::string, std::string, std::string>, long> expected_counts() {
    std::map<std::tuple<std::string, std::string, std::string>, long> out;
    std::ifstream f(fixtures_dir() + "/expected/dwg-counts.tsv");
    if (!f) ADD_FAILURE() << "missing dwg-counts.tsv";
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream row(line);
        std::string file, scope, name, count;
        if (!std::getline(row, file, '\t') || !std::getline(row, scope, '\t') || !std::getline(row, name, '\t') ||
            !std::getline(row, count, '\t'))
            continue;
        if (file == "file") continue;
        out[{file, scope, name}] = std::stol(count);
    }
    return out;
}

}  // namespace builder_test
