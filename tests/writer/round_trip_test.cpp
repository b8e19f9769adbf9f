// Whole files: every real drawing written in every layout and read back by
// the DWG reader; the layouts' fixed parts; deterministic output.
#include <gtest/gtest.h>

#include "read_path.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "entities/entity.hpp"
#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/container/decompressor_ac18.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/sections/header_preparation.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dwg/sections/header_variable_order.hpp"
#include "io/dwg/sections/header_writer.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "io/dwg/sections/preview.hpp"
#include "io/dwg/sections/preview_writer.hpp"

namespace tessark {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kFixtures = std::filesystem::path(TESSARK_FIXTURES_DIR) / "dwg";

constexpr DwgVersion kTargets[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                   DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027, DwgVersion::AC1032};

Result<DwgReadResult> read_bytes(const Bytes& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

using writer_test::read_path;

Result<Bytes> write_bytes(const Document& doc) {
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    if (auto st = write_dwg(out, doc); !st) return fail(st.error());
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<std::size_t>(k));
    return v;
}

// The section map of a paged file: (id, name) in map order.
std::vector<std::pair<std::uint32_t, std::string>> ac18_section_map(const Bytes& file) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    std::istringstream in(std::string(file.begin(), file.end()), std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    DwgFileHeader header;
    header.format_family = FormatFamily::AC18;
    if (!read_paged_file_header_ac18(reader, header)) return out;
    auto record = read_exact_at(reader, kAc18InnerHeaderOffset, kAc18InnerHeaderSize);
    if (!record) return out;
    mask_ac18_header_record(*record);
    auto inner = parse_ac18_inner_header(*record);
    if (!inner) return out;
    const auto page = header.page_map.find(inner->section_map_id);
    if (page == header.page_map.end()) return out;
    auto head = read_exact_at(reader, page->second.offset, kAc18SystemPageHeaderSize);
    if (!head) return out;
    auto raw = read_exact_at(reader, page->second.offset + kAc18SystemPageHeaderSize, u32_at(*head, 8));
    if (!raw) return out;
    auto map = decompress_ac18(*raw, u32_at(*head, 4));
    if (!map || map->size() < 20) return out;
    std::size_t at = 20;
    for (std::uint32_t k = 0, n = u32_at(*map, 0); k < n && at + 96 <= map->size(); ++k) {
        const char* name = reinterpret_cast<const char*>(map->data() + at + 32);
        out.emplace_back(u32_at(*map, at + 24), std::string(name, strnlen(name, 64)));
        at += 96 + 16 * static_cast<std::size_t>(u32_at(*map, at + 8));
    }
    return out;
}

// The file header's preview address names the preview section, and the
// image records point inside the file after it.
void expect_preview_where_the_header_says(const Bytes& file) {
    const std::uint32_t at = u32_at(file, 0x0D);
    if (at == 0) return;
    ASSERT_LE(static_cast<std::uint64_t>(at) + 21, file.size());
    EXPECT_TRUE(std::equal(std::begin(kPreviewStartSentinel), std::end(kPreviewStartSentinel),
                           file.begin() + at))
        << "no preview at " << at;
    const std::size_t count = file[at + 20];
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t start = u32_at(file, at + 21 + 9 * k + 1);
        const std::uint32_t size = u32_at(file, at + 21 + 9 * k + 5);
        EXPECT_GT(start, at);
        EXPECT_LE(static_cast<std::uint64_t>(start) + size, file.size());
    }
}

std::vector<std::filesystem::path> fixture_files() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(kFixtures))
        if (e.path().extension() == ".dwg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(WriteDwg, UnknownVersionWritesNothing) {
    Document doc = new_document();
    doc.version = DwgVersion::Unknown;
    std::stringstream out;
    auto st = write_dwg(out, doc);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().to_string(), "Unsupported CAD version: Unknown version");
    EXPECT_TRUE(out.str().empty());
}

// A stream that refuses every byte.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// PERF counts as set with any value; an empty one is set too where the
// platform keeps empty variables.
void set_perf(bool on) {
#ifdef _WIN32
    _putenv_s("PERF", on ? "1" : "");
#else
    if (on)
        setenv("PERF", "", 1);
    else
        unsetenv("PERF");
#endif
}

TEST(WriteDwg, AFailedWriteIsAnIoErrorAndStillPrintsTheTimingLine) {
    Document doc = new_document();
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021}) {
        doc.version = v;
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        set_perf(true);
        testing::internal::CaptureStderr();
        auto st = write_dwg(out, doc);
        const std::string err = testing::internal::GetCapturedStderr();
        set_perf(false);
        EXPECT_NE(err.find("[perf] dwg-write total="), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("version=") + std::string(display_dwg_version(v))), std::string::npos);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().kind(), CadError::Kind::Io);
    }
}

TEST(WriteDwg, AFailedFileWriteLeavesNoPartialFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessark_writer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "out.dwg";
    { std::ofstream(target, std::ios::binary) << "old"; }
    Document doc = new_document();
    doc.version = DwgVersion::Unknown;
    const std::string path = target.string();
    EXPECT_FALSE(write_dwg_file(path, doc));
    EXPECT_EQ(std::filesystem::file_size(target), 3u);  // the earlier file is as it was
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dwg.part"));
    doc.version = DwgVersion::AC1018;
    EXPECT_TRUE(write_dwg_file(path, doc));
    EXPECT_GT(std::filesystem::file_size(target), 1000u);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dwg.part"));
    // A folder of the target's name, empty or not, fails the write and stays.
    for (bool empty : {true, false}) {
        const std::filesystem::path clash = folder / (empty ? "empty.dwg" : "full.dwg");
        std::filesystem::create_directories(clash);
        if (!empty) { std::ofstream(clash / "inside.txt") << "x"; }
        auto st = write_dwg_file(clash.string(), doc);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().kind(), CadError::Kind::Io);
        EXPECT_TRUE(std::filesystem::is_directory(clash));
        EXPECT_EQ(std::filesystem::exists(clash / "inside.txt"), !empty);
        EXPECT_FALSE(std::filesystem::exists(folder / (clash.filename().string() + ".part")));
    }
    std::filesystem::remove_all(folder);
}

TEST(WriteDwg, FlatFileHeaders) {
    Document doc = new_document();
    for (DwgVersion v : {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015}) {
        SCOPED_TRACE(display_dwg_version(v));
        doc.version = v;
        auto bytes = write_bytes(doc);
        ASSERT_TRUE(bytes);
        const Bytes& b = *bytes;
        const std::size_t locators = v == DwgVersion::AC1015 ? 6 : 5;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 6), display_dwg_version(v));
        EXPECT_EQ(u32_at(b, 0x15), locators);
        for (std::size_t k = 0; k < locators; ++k) EXPECT_EQ(b[0x19 + 9 * k], k);
        // The sections follow the header without a gap; the preview is last.
        EXPECT_EQ(u32_at(b, 0x19 + 1), v == DwgVersion::AC1015 ? 97u : 88u);
        const std::uint32_t preview = u32_at(b, 0x0D);
        EXPECT_EQ(preview + 37, b.size());  // the empty preview
        EXPECT_EQ(b[0x11], v == DwgVersion::AC1012 ? 0x00 : 0x21);
        EXPECT_EQ(b[0x12], v == DwgVersion::AC1012 ? 0x00 : 0x1D);
        const std::size_t end = 0x1B + 9 * locators;
        EXPECT_EQ(b[end], 0x95);
        EXPECT_EQ(b[end + 15], 0x00);
    }
}

TEST(WriteDwg, PagedFilesCarryTheTargetsMaintenanceByte) {
    Document doc = new_document();
    doc.maintenance_version = 3;
    for (auto [v, m] : {std::pair{DwgVersion::AC1018, 0}, {DwgVersion::AC1024, 30}, {DwgVersion::AC1027, 29}}) {
        doc.version = v;
        auto bytes = write_bytes(doc);
        ASSERT_TRUE(bytes);
        EXPECT_EQ((*bytes)[0x0B], m);
        auto back = read_bytes(*bytes);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(back->document.version, v);
    }
}

TEST(WriteDwg, WritesLeaveTheDocumentUnchangedAndRepeatExactly) {
    auto read = read_path(kFixtures / "ac1032_sample_acad2018.dwg");
    ASSERT_TRUE(read) << read.error().to_string();
    Document& doc = read->document;
    const HeaderVariables header_before = doc.header;
    for (DwgVersion v : kTargets) {
        doc.version = v;
        auto first = write_bytes(doc);
        auto second = write_bytes(doc);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first, *second) << display_dwg_version(v);
    }
    EXPECT_EQ(doc.header, header_before);
}

// An "ADVMATERIAL" extended record in a material's extension dictionary is
// written with the material's advanced values when it is written from its
// items; read back and written again unchanged, it keeps them.
TEST(WriteDwg, AnAdvancedMaterialRecordTakesItsMaterialsValues) {
    auto read = read_path(kFixtures / "ac1032_sample_acad2018.dwg");
    ASSERT_TRUE(read) << read.error().to_string();
    Document& doc = read->document;
    constexpr Handle kDictionary = 0x7FFF0, kRecord = 0x7FFF1;
    Handle material_handle = 0;
    for (auto& [h, o] : doc.objects)
        if (auto* m = o.get_if<Material>()) {
            m->links.xdictionary = kDictionary;
            m->advanced_290 = true;
            material_handle = h;
            break;
        }
    ASSERT_NE(material_handle, 0u);
    Dictionary d;
    d.handle = kDictionary;
    d.owner_handle = material_handle;
    d.entries = {{"ADVMATERIAL", kRecord}};
    XRecord x;
    x.handle = kRecord;
    x.owner_handle = kDictionary;
    x.items = {{270, std::int16_t{9}}, {1, std::string("kept")}};
    x.changed = true;
    doc.objects.insert_or_assign(kDictionary, NonGraphicalObject(d));
    doc.objects.insert_or_assign(kRecord, NonGraphicalObject(x));
    const auto has = [](const XRecord& r, const GroupPair& item) {
        return std::find(r.items.begin(), r.items.end(), item) != r.items.end();
    };
    for (DwgVersion v : {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        doc.version = v;
        auto bytes = write_bytes(doc);
        ASSERT_TRUE(bytes) << bytes.error().to_string();
        auto back = read_bytes(*bytes);
        ASSERT_TRUE(back) << back.error().to_string();
        for (int pass = 0; pass < 2; ++pass) {
            const auto it = back->document.objects.find(kRecord);
            ASSERT_NE(it, back->document.objects.end());
            const XRecord* r = it->second.get_if<XRecord>();
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(has(*r, {290, true}));
            EXPECT_TRUE(has(*r, {270, std::int16_t{0}}));  // the material's value replaces the record's
            EXPECT_TRUE(has(*r, {460, 100.0}));
            EXPECT_TRUE(has(*r, {1, std::string("kept")}));
            back->document.version = v;
            auto again = write_bytes(back->document);
            ASSERT_TRUE(again) << again.error().to_string();
            back = read_bytes(*again);
            ASSERT_TRUE(back) << back.error().to_string();
        }
    }
}

// The fixtures the round trip below reads, by file name; one test each, so
// that they run side by side. Listing never throws: a missing folder gives
// no names, and the test after this one fails.
std::vector<std::string> fixture_names() {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(kFixtures, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".dwg") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteDwg, TheRoundTripHasEveryFixtureAndAPreviewAmongThem) {
    const auto files = fixture_files();
    ASSERT_GE(files.size(), 14u) << "fixtures missing in " << kFixtures;
    ASSERT_EQ(fixture_names().size(), files.size());
    std::size_t with_preview = 0;
    for (const auto& path : files) {
        auto read = read_path(path);
        ASSERT_TRUE(read) << path << ": " << read.error().to_string();
        if (read->document.preview && !read->document.preview->data.empty()) ++with_preview;
    }
    EXPECT_GT(with_preview, 0u) << "no drawing carried a preview image";
}

// The sections of a paged (AC18 or AC21 layout) file, as the reader finds
// them, and a way to read each one back.
struct PagedFile {
    explicit PagedFile(const Bytes& bytes) : in(std::string(bytes.begin(), bytes.end()), std::ios::binary) {
        reader.file = &in;
        in.seekg(6);
        const bool ac21 = std::string(bytes.begin(), bytes.begin() + 6) == "AC1021";
        header.format_family = ac21 ? FormatFamily::AC21 : FormatFamily::AC18;
        opened = read_file_header_fields_ac18(in, header) &&
                 (ac21 ? read_file_header_ac21(reader, header) : read_paged_file_header_ac18(reader, header));
    }
    const SectionDescriptor* section(std::string_view name) const {
        for (const auto& s : header.sections)
            if (s.name == name) return &s;
        return nullptr;
    }
    std::istringstream in;
    DwgReader reader;
    DwgFileHeader header;
    bool opened = false;
};

// The preview in every paged layout opens with its start sentinel and ends
// with its end sentinel, empty or not, and reads back as written; an AC1021
// file lists the application history section; the
// uncompressed sections of the AC18 layout are one page each whose size is
// their data rounded up to 0x400 (preview) or 0x80 (summary, application
// info), as real files of all those versions store them (a real AC1024 file
// holds a 316,591-byte preview in one page of 0x4D800).
TEST(WriteDwg, PreviewHoldsBothSentinelsAndStoredSectionsArePagedAsRealFiles) {
    auto base = read_path(kFixtures / "ac1015_example.dwg");
    ASSERT_TRUE(base) << base.error().to_string();
    struct Case {
        const char* what;
        std::optional<PreviewImage> image;
        std::size_t section_size;
    };
    const Case cases[] = {
        {"no preview", std::nullopt, 37},
        {"BMP", PreviewImage{Bytes(5000, 0x42), PreviewKind::Bmp}, 5000 + 135},
        {"PNG past 0x7FFF", PreviewImage{Bytes(0x9000, 0x17), PreviewKind::Png}, 0x9000 + 46},
    };
    for (const Case& c : cases) {
        for (DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027,
                             DwgVersion::AC1032}) {
            const std::string what = std::string(c.what) + " as " + std::string(display_dwg_version(v));
            Document doc = base->document;
            doc.version = v;
            doc.preview = c.image;
            auto file = write_bytes(doc);
            ASSERT_TRUE(file) << what;
            PagedFile paged(*file);
            ASSERT_TRUE(paged.opened) << what;
            auto preview = extract_section(paged.reader, "AcDb:Preview", paged.header);
            ASSERT_TRUE(preview) << what;
            ASSERT_EQ(preview->size(), c.section_size) << what;
            EXPECT_TRUE(std::equal(std::begin(kPreviewStartSentinel), std::end(kPreviewStartSentinel),
                                   preview->begin()))
                << what;
            EXPECT_TRUE(std::equal(std::begin(kPreviewEndSentinel), std::end(kPreviewEndSentinel),
                                   preview->end() - 16))
                << what;
            expect_preview_where_the_header_says(*file);
            auto back = read_bytes(*file);
            ASSERT_TRUE(back) << what;
            EXPECT_EQ(back->document.preview, c.image) << what;
            if (v == DwgVersion::AC1021) {
                // Listed as in real files of the version, which a reader of
                // AC1021 files may require.
                EXPECT_NE(paged.section("AcDb:AppInfoHistory"), nullptr) << what;
                continue;
            }
            for (const auto& [name, unit] : {std::pair<std::string_view, std::uint64_t>{"AcDb:Preview", 0x400},
                                             {"AcDb:SummaryInfo", 0x80},
                                             {"AcDb:AppInfo", 0x80}}) {
                const SectionDescriptor* s = paged.section(name);
                ASSERT_NE(s, nullptr) << what << " " << name;
                EXPECT_EQ(s->pages.size(), 1u) << what << " " << name;
                EXPECT_EQ(s->max_page_size, std::max(unit, (s->total_size + unit - 1) / unit * unit))
                    << what << " " << name;
            }
        }
    }
}

class EveryFixture : public testing::TestWithParam<std::string> {};

// Every real drawing, written in every version, reads back with the
// version, the prepared header, the classes and the preview bytes.
TEST_P(EveryFixture, RoundTripsThroughTheReader) {
    const std::filesystem::path path = kFixtures / GetParam();
    // The maps of real AC1018 and AC1032 files; every name they hold keeps
    // its id in the others of their family.
    std::vector<std::vector<std::pair<std::uint32_t, std::string>>> real_maps;
    for (const char* name : {"ac1018_example.dwg", "ac1032_example.dwg"}) {
        std::ifstream in(kFixtures / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const Bytes real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        real_maps.push_back(ac18_section_map(real));
        ASSERT_GE(real_maps.back().size(), 13u) << name;
    }
    {
        auto read = read_path(path);
        ASSERT_TRUE(read) << path << ": " << read.error().to_string();
        Document& doc = read->document;
        const DwgVersion source_version = doc.version;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(path.filename().string() + " as " + std::string(display_dwg_version(v)));
            doc.version = v;
            auto bytes = write_bytes(doc);
            ASSERT_TRUE(bytes) << bytes.error().to_string();
            auto again = write_bytes(doc);
            ASSERT_TRUE(again);
            EXPECT_TRUE(*again == *bytes) << "two writes differ";
            auto back = read_bytes(*bytes);
            ASSERT_TRUE(back) << back.error().to_string();
            const Document& got = back->document;
            EXPECT_EQ(got.version, v);
            // The header carries the source file's values: dates to the
            // millisecond as the file stored them, measurement, code page,
            // units and styles; the handle seed never falls below the source's.
            const HeaderVariables& src = doc.header;
            EXPECT_EQ(split_header_date(got.header.TDCREATE).days, split_header_date(src.TDCREATE).days);
            EXPECT_EQ(split_header_date(got.header.TDCREATE).milliseconds,
                      split_header_date(src.TDCREATE).milliseconds);
            EXPECT_EQ(split_header_date(got.header.TDUPDATE).milliseconds,
                      split_header_date(src.TDUPDATE).milliseconds);
            EXPECT_EQ(got.header.MEASUREMENT, src.MEASUREMENT);
            EXPECT_EQ(got.header.DWGCODEPAGE, src.DWGCODEPAGE);
            EXPECT_EQ(got.header.LUNITS, src.LUNITS);
            EXPECT_EQ(got.header.DIMTXT, src.DIMTXT);
            EXPECT_EQ(got.header.MENU, src.MENU);
            // The extents are those of the entities written, not the stored ones.
            if (const auto box = drawing_extents(doc); box && !box->is_empty()) {
                EXPECT_EQ(got.header.EXTMIN, (Vector3{box->min_x, box->min_y, box->min_z}));
                EXPECT_EQ(got.header.EXTMAX, (Vector3{box->max_x, box->max_y, box->max_z}));
            } else {
                EXPECT_EQ(got.header.EXTMIN, src.EXTMIN);
                EXPECT_EQ(got.header.EXTMAX, src.EXTMAX);
            }
            EXPECT_GE(got.header.HANDSEED, src.HANDSEED);
            if (v >= DwgVersion::AC1015 && source_version >= DwgVersion::AC1015) {
                EXPECT_EQ(got.header.INSUNITS, src.INSUNITS);
            }
            // Every class of the source, in order with its names and numbers.
            ASSERT_EQ(got.classes.size(), doc.classes.size());
            EXPECT_EQ(got.classes.largest_number(), doc.classes.largest_number());
            auto it = got.classes.begin();
            for (const auto& [key, c] : doc.classes) {
                EXPECT_EQ(it->second.dxf_name, c.dxf_name);
                EXPECT_EQ(it->second.class_name, c.class_name);
                EXPECT_EQ(it->second.class_number, c.class_number);
                EXPECT_EQ(it->second.item_class_id, c.item_class_id);
                ++it;
            }
            // As the target stores it: a bitmap becomes a PNG from AC1027.
            EXPECT_EQ(got.preview, preview_for_version(doc.preview, v));
            expect_preview_where_the_header_says(*bytes);
            // The drawing's properties (the flat layouts have no place for them).
            if (v >= DwgVersion::AC1018) {
                EXPECT_EQ(got.summary_info.value_or(SummaryInfo{}), doc.summary_info.value_or(SummaryInfo{}));
            }
            if (v >= DwgVersion::AC1018 && v != DwgVersion::AC1021) {
                // The section map numbers and orders the sections as the real
                // file of the version does.
                const auto& real = real_maps.at(v == DwgVersion::AC1018 ? 0 : 1);
                const auto map = ac18_section_map(*bytes);
                ASSERT_GE(map.size(), 2u);
                EXPECT_EQ(map[0], (std::pair<std::uint32_t, std::string>{0, ""}));
                for (std::size_t k = 1; k < map.size(); ++k) {
                    if (k > 1) {
                        EXPECT_LT(map[k].first, map[k - 1].first) << map[k].second;
                    }
                    for (const auto& [id, name] : real)
                        if (name == map[k].second) {
                            EXPECT_EQ(map[k].first, id) << name;
                        }
                }
            }
        }
    }
}

std::string fixture_test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(WriteDwg, EveryFixture, testing::ValuesIn(fixture_names()), fixture_test_name);

}  // namespace
}  // namespace tessark

namespace tessark {
namespace {

// Every layout stores the drawing's code page, AC1021 as well.
TEST(WriteDwg, TheDrawingsCodePageIsStoredInEveryLayout) {
    Document doc = new_document();
    doc.header.DWGCODEPAGE = "ANSI_1251";
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        doc.version = v;
        auto bytes = write_bytes(doc);
        ASSERT_TRUE(bytes) << bytes.error().to_string();
        EXPECT_EQ((*bytes)[0x13] | ((*bytes)[0x14] << 8), code_page_number_for_name("ANSI_1251"));
        auto back = read_bytes(*bytes);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(back->document.header.DWGCODEPAGE, "ANSI_1251");
    }
}

}  // namespace
}  // namespace tessark

namespace tessark {
namespace {

// Texts are written in the encoding that the stored code-page label names,
// so that a reader decodes them as written; what the code page cannot hold
// becomes the "\U+XXXX" escape that CAD programs read, in record texts and
// extended data alike, and reads back as the character. From AC1021 on
// texts are UTF-16 and come back whole.
TEST(WriteDwg, TextsAreWrittenInTheEncodingTheirLabelNames) {
    const std::string text = "\xC3\xBC\xE5\xBC\xA0";  // "ü", then a CJK character
    struct Case {
        const char* code_page;
        std::uint16_t label;
        const char* stored_name;
    };
    const Case cases[] = {
        {"ANSI_1252", 30, "ANSI_1252"},
        {"DOS437", 11, "DOS437"},
        {"ANSI_1251", 29, "ANSI_1251"},
        {"UTF-8", 43, "UTF-8"},
        {"ascii", 43, "UTF-8"},  // ASCII cannot hold them: written and labelled as UTF-8
    };
    for (const Case& c : cases) {
        for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
            SCOPED_TRACE(std::string(c.code_page) + " " + std::string(display_dwg_version(v)));
            Document doc = new_document();
            doc.header.DWGCODEPAGE = c.code_page;
            doc.version = v;
            Text t = new_text();
            t.value = text;
            t.common.set_xdata({{"ACAD", {XDataValue::string(text)}}});
            const Handle h = *add_entity(doc, t);
            auto bytes = write_bytes(doc);
            ASSERT_TRUE(bytes) << bytes.error().to_string();
            EXPECT_EQ((*bytes)[0x13] | ((*bytes)[0x14] << 8), c.label);
            auto back = read_bytes(*bytes);
            ASSERT_TRUE(back) << back.error().to_string();
            EXPECT_EQ(back->document.header.DWGCODEPAGE, c.stored_name);
            const EntityType* e = get_entity(back->document, h);
            ASSERT_NE(e, nullptr);
            const std::string expected = text;
            EXPECT_EQ(e->get_if<Text>()->value, expected);
            const auto& xdata = entity_common(*e).xdata();
            ASSERT_EQ(xdata.size(), 1u);
            ASSERT_EQ(xdata[0].values.size(), 1u);
            ASSERT_NE(xdata[0].values[0].as_text(), nullptr);
            EXPECT_EQ(*xdata[0].values[0].as_text(), expected);
        }
    }
}

}  // namespace
}  // namespace tessark
