#pragma once
// The object records of the fixture drawings, framed, with their kind's DXF
// name (fixed type codes by their name, class-numbered records by their
// class).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/unicode_upper.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_record_reader.hpp"
#include "io/dwg/records/codec/record_contract.hpp"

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

}  // namespace tessark::test
