#include <gtest/gtest.h>

#include <sstream>

#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/container/file_header_flat.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "synthetic.hpp"

using namespace tessark;
using synthetic::Bytes;
using synthetic::FlatSection;

namespace {

struct Opened {
    std::istringstream in;
    DwgReader reader;
    explicit Opened(const std::string& bytes) : in(bytes, std::ios::binary) { reader.file = &in; }
};

// A flat header with the given locator records (number, offset, size).
std::string flat_header(std::int32_t count, const std::vector<std::array<std::int64_t, 3>>& records) {
    Bytes b = {'A', 'C', '1', '0', '1', '5', 0, 0, 0, 0, 0, 7, 1, 0, 0, 0, 0, 0x21, 0x1D, 30, 0};
    synthetic::append_u32(b, static_cast<std::uint32_t>(count));
    for (const auto& r : records) {
        b.push_back(static_cast<std::uint8_t>(r[0]));
        synthetic::append_u32(b, static_cast<std::uint32_t>(r[1]));
        synthetic::append_u32(b, static_cast<std::uint32_t>(r[2]));
    }
    b.resize(b.size() + 18, 0);
    return std::string(b.begin(), b.end());
}

// Objects, with the offsets that the object map records (absolute).
struct Objects {
    Bytes bytes;
    std::vector<std::pair<std::uint64_t, std::int64_t>> map;
};

Objects objects_at(std::uint32_t base) {
    Objects o;
    for (std::uint64_t h = 1; h <= 5; ++h) {
        o.map.push_back({h, base + o.bytes.size()});
        o.bytes.insert(o.bytes.end(), 10 + h, static_cast<std::uint8_t>(h));
    }
    return o;
}

}  // namespace

TEST(FlatLayout, LocatorCountsDuplicatesAndUnknownNumbers) {
    struct Case {
        std::int32_t count;
        std::vector<std::array<std::int64_t, 3>> records;
        std::string info;
        std::size_t locators;
        std::int64_t objects_offset;
    };
    const Case cases[] = {
        {0, {}, "AC15 file header: 0 locator records, objects at offset 97, size -97", 0, 0},
        {-4, {}, "AC15 file header: -4 locator records, objects at offset 97, size -97", 0, 0},
        // Nine claimed, six read: the seventh to ninth are never looked at.
        {9,
         {{0, 200, 50}, {1, 250, 40}, {2, 900, 30}, {3, 930, 53}, {4, 983, 4}, {5, 290, 10}, {7, 1, 1}},
         "AC15 file header: 9 locator records, objects at offset 300, size 600", 7, 300},
        // The later record of a number wins, also for the objects' bounds;
        // number 9 is kept as "Unknown".
        {4, {{2, 500, 30}, {5, 100, 10}, {5, 200, 20}, {9, 7, 7}},
         "AC15 file header: 4 locator records, objects at offset 220, size 280", 4, 220},
        // An auxiliary header ending after the handle map gives no objects entry.
        {2, {{2, 500, 30}, {5, 450, 100}}, "AC15 file header: 2 locator records, objects at offset 550, size -50", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        Opened f(flat_header(c.count, c.records) + std::string(2000, '\0'));
        DwgFileHeader h;
        ASSERT_TRUE(read_file_header_flat(f.reader, h).has_value());
        ASSERT_FALSE(f.reader.notifications.entries.empty());
        EXPECT_EQ(f.reader.notifications.entries.back().message, c.info);
        EXPECT_EQ(h.locators.size(), c.locators);
        EXPECT_EQ(h.objects_offset, c.objects_offset);
        EXPECT_EQ(h.maintenance_version, 7);
        EXPECT_EQ(h.code_page, 30);
        EXPECT_TRUE(h.sections.empty());
        EXPECT_FALSE(h.paged);
    }
    Opened f(flat_header(4, {{2, 500, 30}, {5, 100, 10}, {5, 200, 20}, {9, 7, 7}}) + std::string(600, '\0'));
    DwgFileHeader h;
    ASSERT_TRUE(read_file_header_flat(f.reader, h).has_value());
    EXPECT_EQ(h.locators.at("AcDb:AuxHeader"), (SectionLocation{200, 20}));
    EXPECT_EQ(h.locators.at("Unknown"), (SectionLocation{7, 7}));

    // A header cut inside its locator records is an Io error.
    Opened cut(flat_header(6, {{0, 1, 1}, {1, 2, 2}}).substr(0, 0x19 + 12));
    DwgFileHeader h2;
    EXPECT_EQ(read_file_header_flat(cut.reader, h2).error().kind(), CadError::Kind::Io);
}

TEST(FlatLayout, SectionExtractionChecksItsLocator) {
    Opened f(flat_header(3, {{0, 0x40, 16}, {1, 0x40, 0}, {3, -5, 10}}) + std::string(200, 'x'));
    DwgFileHeader h;
    ASSERT_TRUE(read_file_header_flat(f.reader, h).has_value());
    EXPECT_EQ(extract_section(f.reader, "AcDb:Header", h)->size(), 16u);
    EXPECT_EQ(extract_section(f.reader, "AcDb:Classes", h).error().to_string(),
              "Parse error: Section 'AcDb:Classes' has zero size");
    EXPECT_EQ(extract_section(f.reader, "AcDb:Template", h).error().to_string(),
              "Parse error: Section 'AcDb:Template' not found in AC15 locator records");
    EXPECT_EQ(extract_section(f.reader, "AcDb:ObjFreeSpace", h).error().kind(), CadError::Kind::Io);
    // A size far beyond the file fails before any buffer is sized by it.
    Opened big(flat_header(1, {{0, 0x40, 0x7FFFFFFF}}) + std::string(100, 'x'));
    DwgFileHeader hb;
    ASSERT_TRUE(read_file_header_flat(big.reader, hb).has_value());
    EXPECT_EQ(extract_section(big.reader, "AcDb:Header", hb).error().kind(), CadError::Kind::Io);
}

// Files laid out as this system's writer lays them out: every record of the
// objects section is found, with offsets counted from the section's start.
TEST(FlatLayout, WriterLayoutsReadBackEveryObjectRecord) {
    HeaderVariables vars;
    vars.HANDSEED = 6;
    vars.MENU = "acad";
    std::vector<ClassRecord> classes = {new_class_record("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault")};
    classes[0].class_number = 500;
    for (const std::string code : {"AC1012", "AC1014", "AC1015"}) {
        SCOPED_TRACE(code);
        const auto version = static_cast<DwgVersion>(parse_dwg_version(code));
        const bool r15 = code == "AC1015";
        const Bytes header = synthetic::header_section(version, vars);
        const Bytes classes_bytes = synthetic::classes_section(version, classes);
        const Bytes free_space(53, 0), templ(4, 0), aux(r15 ? 40 : 0, 0);
        // Offsets of the objects: the header size plus the sections before them.
        const std::uint32_t head = r15 ? 97 : 88;
        const std::uint32_t before = static_cast<std::uint32_t>(
            head + header.size() + classes_bytes.size() + (r15 ? free_space.size() + templ.size() + aux.size() : 0));
        const Objects objects = objects_at(before);
        const Bytes handles = synthetic::handle_section(objects.map);
        std::vector<FlatSection> layout;
        if (r15) {
            layout = {{0, header}, {1, classes_bytes}, {3, free_space}, {4, templ}, {5, aux},
                      {-1, objects.bytes}, {2, handles}};
        } else {
            layout = {{0, header}, {1, classes_bytes}, {-1, objects.bytes}, {2, handles}, {3, free_space}, {4, templ}};
        }
        const std::string file = synthetic::flat_file(code, layout);
        Opened f(file);
        // The records are placeholders, not records: the failsafe read keeps
        // the document although none of them can be read.
        f.reader.failsafe = true;
        auto result = read_dwg(f.reader);
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        for (const ReadDiagnostic& d : result->report.diagnostics.entries) EXPECT_TRUE(d.code.starts_with("record-"));
        ASSERT_TRUE(result->object_section.has_value());
        const ObjectSectionReader& o = *result->object_section;
        EXPECT_EQ(o.bytes, objects.bytes);
        EXPECT_EQ(o.handle_map.size(), 5u);
        for (const auto& [h, absolute] : objects.map) {
            const std::int64_t relative = o.handle_map.at(h);
            EXPECT_EQ(relative, absolute - before);
            EXPECT_EQ(o.bytes[static_cast<std::size_t>(relative)], h);
        }
        EXPECT_EQ(result->document.header.MENU, "acad");
        EXPECT_GE(result->document.header.HANDSEED, 6u);  // the build raises it past what it gives out
        ASSERT_EQ(result->document.classes.size(), 1u);
        EXPECT_EQ(result->document.classes.begin()->second.class_number, 500);
        EXPECT_EQ(result->report.sections_extracted, 2u);
        EXPECT_EQ(result->report.version, code);
    }
}

// A layout in which a located section lies between the objects and the
// handle map: the object map's first record sets the start.
TEST(FlatLayout, HandleSeedIsRaisedAboveTheMapAndOffsetsOutsideAreNoted) {
    HeaderVariables vars;
    vars.HANDSEED = 3;  // below the map's handles 1 to 5
    const Bytes header = synthetic::header_section(DwgVersion::AC1015, vars);
    const Bytes classes = synthetic::classes_section(DwgVersion::AC1015, {});
    const Bytes free_space(53, 0), templ(4, 0), aux(40, 0);
    const std::uint32_t before =
        static_cast<std::uint32_t>(97 + header.size() + classes.size() + free_space.size() + templ.size() + aux.size());
    Objects objects = objects_at(before);
    objects.map.push_back({6, before + 100000});  // far past the objects
    const Bytes handles = synthetic::handle_section(objects.map);
    const std::string file = synthetic::flat_file(
        "AC1015", {{0, header}, {1, classes}, {3, free_space}, {4, templ}, {5, aux}, {-1, objects.bytes}, {2, handles}});
    Opened f(file);
    // The object records are placeholders that no record reader takes: the
    // failsafe read keeps the document so that the map's notes can be seen.
    f.reader.failsafe = true;
    auto result = read_dwg(f.reader);
    ASSERT_TRUE(result.has_value()) << result.error().to_string();
    EXPECT_GE(result->document.header.HANDSEED, 7u);
    std::vector<std::string> codes;
    for (const ReadDiagnostic& d : result->report.diagnostics.entries)
        if (d.code.starts_with("handles-")) codes.push_back(d.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"handles-above-seed", "handles-offset-outside"}));
    EXPECT_EQ(result->report.diagnostics.entries[0].message,
              "Handle map holds handle 0x6, not below the handle seed 0x3; the seed is raised");
    EXPECT_TRUE(result->report.diagnostics.entries[1].message.starts_with(
        "Handle map: 1 record offset(s) lie outside the"));
}

TEST(FlatLayout, RecordsBeforeTheLocatedStartAreNotCutOff) {
    HeaderVariables vars;
    const Bytes header = synthetic::header_section(DwgVersion::AC1014, vars);
    const Bytes classes_bytes = synthetic::classes_section(DwgVersion::AC1014, {});
    const std::uint32_t before = static_cast<std::uint32_t>(0x2B + 9 * 5 + header.size() + classes_bytes.size());
    const Objects objects = objects_at(before);
    const std::string file = synthetic::flat_file(
        "AC1014", {{0, header}, {1, classes_bytes}, {-1, objects.bytes}, {4, Bytes(4, 0)},
                   {2, synthetic::handle_section(objects.map)}, {3, Bytes(53, 0)}});
    Opened f(file);
    f.reader.failsafe = true;  // placeholder records, as above
    auto result = read_dwg(f.reader);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->object_section.has_value());
    for (const auto& [h, absolute] : objects.map)
        EXPECT_EQ(result->object_section->bytes[static_cast<std::size_t>(result->object_section->handle_map.at(h))], h);
}

TEST(FlatLayout, AFileOfWhichNoSectionReadsFailsAndVersionTextIsEscaped) {
    // A flat file without locators is still read as a flat file: every
    // section is missing, and the read fails instead of returning an empty
    // drawing; with the failsafe flag the default document comes back noted.
    const std::string file = synthetic::flat_file("AC1015", {});
    {
        Opened f(file);
        auto result = read_dwg(f.reader);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().to_string(),
                  "Invalid file format: No section of the file could be read (classes, header, handle map and "
                  "objects all failed)");
        bool flat = false;
        for (const auto& n : f.reader.notifications.entries)
            flat = flat || n.message.find("not found in AC15 locator records") != std::string::npos;
        EXPECT_TRUE(flat);
    }
    {
        Opened f(file);
        f.reader.failsafe = true;
        auto result = read_dwg(f.reader);
        ASSERT_TRUE(result.has_value());
        EXPECT_GE(result->report.error_count, 3u);
    }
    // Control characters of an unsupported version code never reach a
    // message as they are.
    Opened bad(std::string("AC\n0\x01\x7F", 6) + std::string(100, '\0'));
    auto result = read_dwg(bad.reader);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(), "Unsupported CAD version: AC\\x0A0\\x01\\x7F");
    EXPECT_EQ(escape_control_characters("a\\b\xC2\x85z\xC3\xA4"), "a\\x5Cb\\x85z\xC3\xA4");
}
