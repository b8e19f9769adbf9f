#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/container/file_header_ac18.hpp"

using namespace tessark;

namespace {

std::string load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.is_open()) << "missing fixture " << path;
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Outcome {
    Result<DwgReadResult> result;
    NotificationList left_in_reader;
};

Outcome read_bytes(const std::string& bytes, bool failsafe) {
    std::istringstream in(bytes, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    reader.failsafe = failsafe;
    auto result = read_dwg(reader);
    return {std::move(result), std::move(reader.notifications)};
}

const std::set<std::string> kReaderCodes = {
    "file-header-read-failed", "classes-extract-failed", "classes-decode-failed", "header-extract-failed",
    "header-decode-failed",    "handles-extract-failed", "handles-decode-failed", "objects-extract-failed",
    "objects-init-failed",     "diagnostic-limit-reached", "classes-frame-damaged", "header-frame-damaged",
    "handles-crc-mismatch",    "handles-above-seed",     "handles-offset-outside", "record-catalog-failed",
    "record-read-failed",      "record-handle-mismatch", "table-record-nameless",  "table-control-duplicate",
    "handles-past-ceiling",    "handle-seed-damaged",    "version-mismatch",       "record-handle-from-record"};

// Whatever the damage: a failsafe read gives a document, its lists stay
// within their limits and every diagnostic carries one of the reader's codes.
void check_forgiving(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    Outcome plain = read_bytes(bytes, false);
    if (!plain.result) {
        EXPECT_FALSE(plain.result.error().to_string().empty());
    }
    Outcome safe = read_bytes(bytes, true);
    ASSERT_TRUE(safe.result.has_value()) << safe.result.error().to_string();
    const ReadReport& report = safe.result->report;
    EXPECT_LE(report.diagnostics.entries.size(), DiagnosticList::kLimit);
    EXPECT_LE(safe.result->document.notifications.entries.size(), NotificationList::kLimit);
    for (const ReadDiagnostic& d : report.diagnostics.entries) {
        EXPECT_TRUE(kReaderCodes.contains(d.code)) << d.code;
        if (std::getenv("SHOW_CODES")) std::printf("%s %s\n", d.code.c_str(), d.message.substr(0, 150).c_str());
    }
    const bool no_section = !plain.result && plain.result.error().text_value().starts_with("No section of the file");
    const bool no_record =
        !plain.result && plain.result.error().to_string().find("No record of the objects section could be read") !=
                             std::string::npos;
    if (no_section) {
        // Sections were looked for and none could be read: failsafe keeps
        // the default document with the notes of every failed section.
        EXPECT_TRUE(report.file_header_read);
        EXPECT_FALSE(report.diagnostics.entries.empty());
    } else if (no_record) {
        // Not one record could be read: the plain read fails, the failsafe
        // read keeps what the sections gave.
        EXPECT_TRUE(report.file_header_read);
    } else if (!plain.result) {
        // Only a failure before the sections ends a read; failsafe turns it
        // into the default document with one diagnostic.
        EXPECT_FALSE(report.file_header_read);
        ASSERT_EQ(report.diagnostics.entries.size(), 1u);
        EXPECT_EQ(report.diagnostics.entries[0].code, "file-header-read-failed");
        EXPECT_EQ(report.diagnostics.entries[0].message,
                  "Failsafe: file header read failed, returning partial document: " +
                      plain.result.error().to_string());
        EXPECT_EQ(safe.result->document.version, DwgVersion::AC1032);
    } else {
        EXPECT_TRUE(report.file_header_read);
        EXPECT_TRUE(plain.left_in_reader.entries.empty());
    }
}

std::vector<std::string> real_files() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TESSARK_FIXTURES_DIR) + "/dwg"))
        if (e.path().extension() == ".dwg") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Places worth damaging: the locator table of a flat file, the page and
// section maps of a paged file, the head of an AC21 file, and the start of
// the handle map.
std::vector<std::size_t> map_positions(const std::string& bytes) {
    std::vector<std::size_t> at;
    const std::string_view code(bytes.data(), 6);
    if (code <= "AC1015") {
        for (std::size_t p = 0x0B; p < 0x19 + 9 * 6 && p < bytes.size(); p += 2) at.push_back(p);
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        for (std::size_t r = 0; r < 6; ++r) {
            const std::size_t rec = 0x19 + 9 * r;
            if (b[rec] == 2) {
                const std::size_t handles = load_u32_le(b + rec + 1);
                for (std::size_t k = 0; k < 40; k += 3) at.push_back(handles + k);
            }
        }
    } else if (code == "AC1021") {
        for (std::size_t p = 0x80; p < 0x480; p += 37) at.push_back(p);
        // The coded pages of the sections the reader decodes itself.
        std::istringstream in(bytes, std::ios::binary);
        DwgReader reader;
        reader.file = &in;
        DwgFileHeader header;
        in.seekg(6);
        EXPECT_TRUE(read_file_header_fields_ac18(in, header).has_value());
        EXPECT_TRUE(read_file_header_ac21(reader, header).has_value());
        for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles"}) {
            const SectionDescriptor* d = find_section(header, name);
            if (d == nullptr || d->pages.empty()) continue;
            const auto page = header.page_map.find(static_cast<std::uint32_t>(d->pages[0].page_number));
            if (page == header.page_map.end()) continue;
            for (std::size_t k = 0; k < 255 * 3; k += 97) at.push_back(page->second.offset + 0x480 + k);
        }
    } else {
        std::istringstream in(bytes, std::ios::binary);
        DwgReader reader;
        reader.file = &in;
        DwgFileHeader header;
        EXPECT_TRUE(read_paged_file_header_ac18(reader, header).has_value());
        auto record = std::vector<std::uint8_t>(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
        mask_ac18_header_record(record);
        const std::size_t page_map = load_u64_le(record.data() + 0x54) + 0x100;
        for (std::size_t k = 0; k < 64; k += 5) at.push_back(page_map + k);
        const auto section_map = header.page_map.find(load_u32_le(record.data() + 0x5C));
        if (section_map != header.page_map.end())
            for (std::size_t k = 0; k < 64; k += 5) at.push_back(section_map->second.offset + k);
        for (std::size_t p = 0x80; p < 0x80 + 0x6C; p += 9) at.push_back(p);
    }
    return at;
}

}  // namespace

// The real files' names, listed without throwing (the tests below are made
// from them before any test runs): a missing folder gives none, and
// EveryRealFileIsDamaged fails.
std::vector<std::string> real_file_names() {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::string(TESSARK_FIXTURES_DIR) + "/dwg", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".dwg") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DamagedFiles, EveryRealFileIsDamaged) {
    const std::vector<std::string> files = real_files();
    EXPECT_GE(files.size(), 14u);
    EXPECT_EQ(real_file_names().size(), files.size());
}

// Each real file is damaged in a test of its own, so that they run side by
// side.
class DamagedCopies : public testing::TestWithParam<std::string> {
protected:
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + GetParam();
};

TEST_P(DamagedCopies, Truncated) {
    {
        const std::string bytes = load(path);
        const std::size_t n = bytes.size();
        for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{6}, std::size_t{0x19}, std::size_t{0x60},
                                std::size_t{0x100}, std::size_t{0x500}, n / 4, n / 2, 3 * n / 4, n - 1})
            check_forgiving(bytes.substr(0, cut), path + " cut at " + std::to_string(cut));
    }
}

TEST_P(DamagedCopies, FlippedBytesInTheMaps) {
    {
        const std::string bytes = load(path);
        std::vector<std::size_t> at = map_positions(bytes);
        for (std::size_t k = 1; k < 24; ++k) at.push_back(bytes.size() * k / 24);
        for (std::size_t p : at) {
            if (p >= bytes.size()) continue;
            std::string copy = bytes;
            copy[p] = static_cast<char>(copy[p] ^ 0xFF);
            check_forgiving(copy, path + " flipped at " + std::to_string(p));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, DamagedCopies, testing::ValuesIn(real_file_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(DamagedFiles, FuzzInputsGiveErrorsOrDocumentsNeverCrashes) {
    for (const auto& e : std::filesystem::directory_iterator(std::string(TESSARK_FIXTURES_DIR) + "/damaged"))
        check_forgiving(load(e.path().string()), e.path().string());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::string(TESSARK_FIXTURES_DIR) + "/damaged"),
                            std::filesystem::directory_iterator{}),
              4);
}

TEST(DamagedFiles, MissingHandleMapLeavesClassesAndHeaderButNoObjects) {
    std::string bytes = load(std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1015_example.dwg");
    // Point the handle-map locator (record 2) past the end of the file.
    auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::size_t rec = 0x19;
    while (b[rec] != 2) rec += 9;
    store_u32_le(b + rec + 1, static_cast<std::uint32_t>(bytes.size() + 100));
    Outcome out = read_bytes(bytes, false);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().to_string();
    const ReadReport& r = out.result->report;
    ASSERT_EQ(r.diagnostics.entries.size(), 1u);
    EXPECT_EQ(r.diagnostics.entries[0].code, "handles-extract-failed");
    EXPECT_EQ(r.diagnostics.entries[0].area, DiagnosticArea::Handles);
    EXPECT_EQ(r.diagnostics.entries[0].section, "AcDb:Handles");
    EXPECT_TRUE(r.diagnostics.entries[0].message.starts_with("Failed to extract handles section: IO error: "));
    EXPECT_EQ(r.handle_count, 0u);
    EXPECT_EQ(r.sections_extracted, 0u);
    EXPECT_FALSE(r.objects_built);
    EXPECT_FALSE(out.result->object_section.has_value());
    EXPECT_EQ(r.error_count, 1u);
    EXPECT_GT(out.result->document.classes.size(), 0u);
    EXPECT_EQ(out.result->document.header.FINGERPRINTGUID, "{FDEAD578-A652-11D2-9A35-0060089B3A3F}");
}

// Damage that the read survives is noted: a header section whose CRC fails,
// a handle-map block whose CRC fails, a record offset outside the objects
// section, and a handle seed below the map's handles (which is raised).
TEST(DamagedFiles, DamageInsideReadSectionsIsNoted) {
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1015_example.dwg";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing fixture " << path;
    const std::string real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* b = reinterpret_cast<const std::uint8_t*>(real.data());
    std::size_t header_at = 0, header_size = 0, handles_at = 0;
    for (std::size_t r = 0; r < load_u32_le(b + 0x15); ++r) {
        const std::size_t rec = 0x19 + 9 * r;
        if (b[rec] == 0) header_at = load_u32_le(b + rec + 1), header_size = load_u32_le(b + rec + 5);
        if (b[rec] == 2) handles_at = load_u32_le(b + rec + 1);
    }
    ASSERT_GT(header_size, 100u);
    ASSERT_GT(handles_at, 0u);
    const auto codes_of = [](const std::string& bytes) {
        Outcome o = read_bytes(bytes, false);
        std::set<std::string> codes;
        EXPECT_TRUE(o.result.has_value());
        if (o.result)
            for (const ReadDiagnostic& d : o.result->report.diagnostics.entries) codes.insert(d.code);
        return std::pair{std::move(o), codes};
    };
    {
        auto [o, codes] = codes_of(real);
        EXPECT_TRUE(codes.empty());
    }
    {
        // The last byte of the header's data: the variables still read.
        std::string bytes = real;
        bytes[header_at + header_size - 19] ^= 0x01;
        auto [o, codes] = codes_of(bytes);
        EXPECT_TRUE(codes.contains("header-frame-damaged"));
        bool noted = false;
        for (const auto& n : o.result->document.notifications.entries)
            noted = noted || n.message.starts_with("Section AcDb:Header is damaged: CRC checksum mismatch");
        EXPECT_TRUE(noted);
    }
    {
        // The end sentinel of the header.
        std::string bytes = real;
        bytes[header_at + header_size - 1] ^= 0x01;
        auto [o, codes] = codes_of(bytes);
        EXPECT_TRUE(codes.contains("header-frame-damaged"));
    }
    {
        // A byte of the handle map's first entry: the block's CRC no longer
        // matches.
        std::string bytes = real;
        bytes[handles_at + 3] ^= 0x01;
        auto [o, codes] = codes_of(bytes);
        EXPECT_TRUE(codes.contains("handles-crc-mismatch")) << codes.size();
    }
}
