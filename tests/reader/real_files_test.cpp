/*
 * Reads real drawings with read_dwg and compares the outcome with values known in advance. Each
 * test opens a fixture as a binary stream, hands its address to a DwgReader and inspects the
 * returned document, read report and object section. A table drives the broad test over several
 * format versions, while the other two check one drawing's header variables and class records
 * against its DXF export, the classes being parsed here from the DXF text. The tests share the
 * path helper but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/dwg_reader.hpp"

using namespace tessark;

namespace {

// Only builds the path and does not look at the disk, so callers assert is_open() and put the path
// in the failure message.
std::string fixture(const std::string& name) { return std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name; }

struct RealFile {
    const char* name;
    DwgVersion version;
    std::size_t classes;       // records of the classes section
    std::int16_t measurement;  // of the template section (the DXF twins' $MEASUREMENT)
};

// The class count also fixes the highest class number expected, since numbering starts at 500: 40
// classes end at 539. A new row needs its drawing in the dwg fixture directory, because a missing
// file ends the whole test and leaves the later rows unread.
const RealFile kRealFiles[] = {
    {"ac1012_example_r13.dwg", DwgVersion::AC1012, 40, 1},
    {"ac1014_example_r14.dwg", DwgVersion::AC1014, 38, 1},
    {"ac1015_example.dwg", DwgVersion::AC1015, 35, 1},
    {"ac1015_ts1_allentities_acad2000.dwg", DwgVersion::AC1015, 20, 0},
    {"ac1018_example.dwg", DwgVersion::AC1018, 35, 1},
    {"ac1018_gradient_hatch_acad2018.dwg", DwgVersion::AC1018, 22, 0},
    {"ac1021_example.dwg", DwgVersion::AC1021, 35, 1},
    {"ac1021_sheet_xrefs_autodesk.dwg", DwgVersion::AC1021, 20, 0},
    {"ac1024_example.dwg", DwgVersion::AC1024, 35, 1},
    {"ac1024_leader_mleader_acad2018.dwg", DwgVersion::AC1024, 26, 0},
    {"ac1027_example.dwg", DwgVersion::AC1027, 35, 1},
    {"ac1027_lt2017_small.dwg", DwgVersion::AC1027, 33, 1},
    {"ac1032_example.dwg", DwgVersion::AC1032, 35, 1},
    {"ac1032_sample_acad2018.dwg", DwgVersion::AC1032, 11, 1},
};

// The 1e12 bound turns away finite but absurd coordinates too, such as the 1e20 that AutoCAD
// stores as the extents of an empty drawing. A fixture therefore needs real geometry with stored
// extents to pass.
bool plausible(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::abs(v.x) < 1e12 &&
           std::abs(v.y) < 1e12 && std::abs(v.z) < 1e12;
}

}  // namespace

// The ASSERT checks return from the test, so the first drawing that cannot be read hides the rows
// after it. The EXPECT checks let the loop go on, and the scoped trace names the drawing that each
// failure belongs to.
TEST(RealFiles, EveryFixtureReadsWithItsSectionsHeaderAndClasses) {
    for (const RealFile& f : kRealFiles) {
        SCOPED_TRACE(f.name);
        std::ifstream file(fixture(f.name), std::ios::binary);
        ASSERT_TRUE(file.is_open()) << "missing fixture " << fixture(f.name);
        DwgReader reader;
        // The reader keeps a plain pointer to the stream, so the stream is declared first and
        // outlives it within the iteration.
        reader.file = &file;
        auto result = read_dwg(reader);
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        const Document& doc = result->document;
        const ReadReport& report = result->report;
        // Notes of other kinds are tolerated here; an Error entry fails the test with its own text
        // even though the read succeeded.
        for (const auto& n : doc.notifications.entries)
            if (n.kind == NotificationKind::Error) ADD_FAILURE() << n.message;
        EXPECT_EQ(doc.version, f.version);
        EXPECT_EQ(report.version, display_dwg_version(f.version));
        EXPECT_EQ(report.sections_extracted, 2u);
        EXPECT_TRUE(report.diagnostics.entries.empty());
        EXPECT_TRUE(report.file_header_read);
        EXPECT_TRUE(report.objects_built);  // the document builder has read the records
        EXPECT_GT(report.records_read, 50u);
        EXPECT_EQ(report.records_skipped, 0u);
        ASSERT_TRUE(result->object_section.has_value());
        const ObjectSectionReader& objects = *result->object_section;
        EXPECT_EQ(objects.version, f.version);
        EXPECT_GT(objects.handle_map.size(), 50u);
        EXPECT_EQ(report.handle_count, objects.handle_map.size());
        // Every record lies inside the extracted objects section.
        Handle largest = 0;
        // Offsets are signed, hence the separate check against zero and the cast of the byte count
        // before comparing.
        for (const auto& [handle, offset] : objects.handle_map) {
            largest = std::max(largest, handle);
            EXPECT_GE(offset, 0) << std::hex << handle;
            EXPECT_LT(offset, static_cast<std::int64_t>(objects.bytes.size())) << std::hex << handle;
        }
        // HANDSEED is the next free handle, so it has to lie strictly above every handle in use;
        // equality would already mean a handle given out twice.
        EXPECT_GT(doc.header.HANDSEED, largest);
        EXPECT_TRUE(plausible(doc.header.EXTMIN));
        EXPECT_TRUE(plausible(doc.header.EXTMAX));
        EXPECT_LE(doc.header.EXTMIN.x, doc.header.EXTMAX.x);
        EXPECT_LE(doc.header.EXTMIN.y, doc.header.EXTMAX.y);
        EXPECT_NE(doc.header.block_control_handle, 0u);
        EXPECT_NE(doc.header.layer_control_handle, 0u);
        EXPECT_TRUE(objects.handle_map.contains(doc.header.layer_control_handle));
        EXPECT_TRUE(objects.handle_map.contains(doc.header.named_objects_dictionary_handle));
        EXPECT_TRUE(objects.handle_map.contains(doc.header.model_space_block_handle));
        // Every record of the classes section, numbered from 500 without gaps
        // and found again by its number.
        EXPECT_EQ(doc.classes.size(), f.classes);
        // The map is walked in key order, so one counter is enough to find a gap, a repeat or a
        // record stored under a number other than its own.
        std::int16_t number = 500;
        for (const auto& [key, c] : doc.classes) {
            EXPECT_EQ(key, number);
            EXPECT_EQ(c.class_number, number);
            // Comparing addresses proves that the lookup returns the stored record itself and not
            // merely an equal one.
            EXPECT_EQ(find_class_by_number(doc.classes, number), &c);
            EXPECT_FALSE(c.dxf_name.empty());
            EXPECT_FALSE(c.class_name.empty());
            // The entity flag has to agree with the item class id, where 498 stands for classes of
            // entities.
            EXPECT_EQ(c.is_entity, c.item_class_id == 498);
            ++number;
        }
        // With numbers running from 500, the last one is 499 plus the count: 35 classes give 534.
        EXPECT_EQ(doc.classes.largest_number(), static_cast<std::int16_t>(499 + f.classes));
        EXPECT_EQ(doc.header.MEASUREMENT, f.measurement);
        if (false) std::printf("%s: handles=%zu seed=%llx classes=%zu ext=(%g %g)-(%g %g) cp=%s menu=%s preview=%d\n", f.name,
                    objects.handle_map.size(), (unsigned long long)doc.header.HANDSEED, doc.classes.size(),
                    doc.header.EXTMIN.x, doc.header.EXTMIN.y, doc.header.EXTMAX.x, doc.header.EXTMAX.y,
                    doc.header.DWGCODEPAGE.c_str(), doc.header.MENU.c_str(), doc.preview ? (int)doc.preview->data.size() : -1);
    }
}

// The "example" drawing saved by AutoCAD in every version from 2000 on: the
// header values its DXF export shows.
TEST(RealFiles, ExampleDrawingHeaderMatchesItsDxfExport) {
    // The same drawing in six versions must give the same values, so a variable read from the
    // wrong place in one layout shows up here. The creation time is a Julian date, and its
    // tolerance of 1e-6 day is a little under a tenth of a second.
    for (const char* name : {"ac1015_example.dwg", "ac1018_example.dwg", "ac1021_example.dwg", "ac1024_example.dwg",
                             "ac1027_example.dwg", "ac1032_example.dwg"}) {
        SCOPED_TRACE(name);
        std::ifstream file(fixture(name), std::ios::binary);
        ASSERT_TRUE(file.is_open()) << "missing fixture " << fixture(name);
        DwgReader reader;
        reader.file = &file;
        auto result = read_dwg(reader);
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        const HeaderVariables& h = result->document.header;
        // The slot holds the universal time of creation (the export's $TDUCREATE).
        EXPECT_NEAR(h.TDCREATE, 2454762.816090672, 1e-6);
        EXPECT_EQ(h.DIMTXT, 2.5);
        EXPECT_EQ(h.DIMDSEP, U',');
        EXPECT_EQ(h.LUNITS, 2);
        EXPECT_EQ(h.INSUNITS, 4);
        EXPECT_EQ(h.SHADEDGE, 3);
        EXPECT_EQ(h.EXTNAMES, 1);
        EXPECT_EQ(h.PSTYLEMODE, 1);
        EXPECT_EQ(h.FINGERPRINTGUID, "{FDEAD578-A652-11D2-9A35-0060089B3A3F}");
        EXPECT_EQ(h.DWGCODEPAGE, "ANSI_1252");
        // AC1015 is the only file of the list that skips these two checks.
        if (result->document.version >= DwgVersion::AC1018) {
            EXPECT_EQ(h.SORTENTS, 127);
            EXPECT_EQ(h.DIMASSOC, 2);
        }
        if (result->document.version >= DwgVersion::AC1021) {
            // The angle is in radians: pi/2, a right angle.
            EXPECT_NEAR(h.LOFTANG1, 1.570796326794896, 1e-12);
            EXPECT_EQ(h.TIMEZONE, -8000);
        }
        EXPECT_TRUE(result->document.preview.has_value());
    }
}

namespace {

// The CLASS entries of a DXF file's CLASSES section: DXF name, class name,
// application name and proxy flags, in file order.
std::vector<ClassRecord> dxf_classes(const std::string& path) {
    // DXF text is a sequence of line pairs, a group code and then its value. A file that cannot be
    // opened yields an empty list instead of an error, which the caller catches by asserting the
    // count.
    std::ifstream in(path);
    std::vector<ClassRecord> out;
    std::string code, value;
    bool inside = false;
    // Group codes may be padded with leading spaces, and a file with CRLF line ends can leave a
    // '\r' on each line; either would defeat the string comparisons below.
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    };
    // Both lines are taken in one condition to keep codes and values in step; a last code without
    // a value is dropped.
    while (std::getline(in, code) && std::getline(in, value)) {
        code = trim(code);
        value = trim(value);
        if (code == "2" && value == "CLASSES") inside = true;
        else if (code == "0" && value == "ENDSEC" && inside) break;
        else if (inside && code == "0" && value == "CLASS") out.emplace_back();
        else if (inside && !out.empty()) {
            // These codes count only inside the section and after a first CLASS entry, because
            // out.back() needs an element. Code 2 names a section elsewhere but the class here.
            if (code == "1") out.back().dxf_name = value;
            else if (code == "2") out.back().class_name = value;
            else if (code == "3") out.back().app_name = value;
            else if (code == "90") out.back().proxy_flags = static_cast<std::uint16_t>(std::stoi(value));
        }
    }
    return out;
}

}  // namespace

// Records are paired by position: the drawing's by ascending class number, the export's by file
// order. The size checks come first because the iterator advances once per expected record and
// would otherwise run past the end.
TEST(RealFiles, ClassRecordsMatchTheDxfExport) {
    std::ifstream file(fixture("ac1015_example.dwg"), std::ios::binary);
    ASSERT_TRUE(file.is_open()) << "missing fixture " << fixture("ac1015_example.dwg");
    DwgReader reader;
    reader.file = &file;
    auto result = read_dwg(reader);
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    const std::vector<ClassRecord> expected =
        dxf_classes(std::string(TESSARK_FIXTURES_DIR) + "/dxf/ac1015_example.dxf");
    ASSERT_EQ(expected.size(), 35u);
    ASSERT_EQ(result->document.classes.size(), expected.size());
    auto it = result->document.classes.begin();
    for (const ClassRecord& e : expected) {
        SCOPED_TRACE(e.dxf_name);
        // The export spells one DXF name differently ("ACDBDATATABLE" for the
        // drawing's "DATATABLE"); the class names identify the classes.
        if (e.dxf_name != "ACDBDATATABLE") {
            EXPECT_EQ(it->second.dxf_name, e.dxf_name);
        }
        EXPECT_EQ(it->second.class_name, e.class_name);
        EXPECT_EQ(it->second.app_name, e.app_name);
        EXPECT_EQ(it->second.proxy_flags, e.proxy_flags);
        ++it;
    }
}
