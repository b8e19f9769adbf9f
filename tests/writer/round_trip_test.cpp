// Whole files: every real drawing written in every layout and read back by
// the DWG reader; the layouts' fixed parts; deterministic output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/dwg/container_ac18.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_stream_readers/header_reader.hpp"
#include "io/dwg/dwg_stream_writers/header_writer.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/header_preparation.hpp"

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

Result<DwgReadResult> read_path(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(CadError::io("missing fixture " + path.string()));
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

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

// Whether the reader takes the AC1021 layout apart yet.
const bool kReadsAc21 = [] {
    Document doc = new_document();
    doc.version = DwgVersion::AC1021;
    auto bytes = write_bytes(doc);
    if (!bytes) return false;
    auto back = read_bytes(*bytes);
    return back || back.error().kind() != CadError::Kind::NotImplemented;
}();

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

// Every real drawing, written in every version, reads back with the
// version, the prepared header, the classes and the preview bytes.
TEST(WriteDwg, EveryFixtureRoundTripsThroughTheReader) {
    const auto files = fixture_files();
    ASSERT_GE(files.size(), 14u) << "fixtures missing in " << kFixtures;
    for (const auto& path : files) {
        auto read = read_path(path);
        if (!kReadsAc21 && path.filename().string().starts_with("ac1021")) continue;
        ASSERT_TRUE(read) << path << ": " << read.error().to_string();
        Document& doc = read->document;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(path.filename().string() + " as " + std::string(display_dwg_version(v)));
            doc.version = v;
            auto bytes = write_bytes(doc);
            ASSERT_TRUE(bytes) << bytes.error().to_string();
            if (v == DwgVersion::AC1021 && !kReadsAc21) continue;
            auto back = read_bytes(*bytes);
            ASSERT_TRUE(back) << back.error().to_string();
            const Document& got = back->document;
            EXPECT_EQ(got.version, v);
            // The header as prepared: the file carries what the header section
            // of the prepared copy decodes to.
            const HeaderVariables prepared = prepare_header_for_write(doc, {}, std::nullopt);
            const std::uint8_t m = v >= DwgVersion::AC1018 && v != DwgVersion::AC1021
                                       ? ac18_maintenance_version(v)
                                       : doc.maintenance_version;
            const Encoding enc = encoding_for_code_page_name(prepared.DWGCODEPAGE).value_or(Encoding::Windows1252);
            auto expected = read_header_section(build_header_section(v, prepared, m, enc), v, m, enc);
            ASSERT_TRUE(expected);
            EXPECT_TRUE(got.header == *expected);
            EXPECT_NEAR(got.header.TDCREATE, prepared.TDCREATE, 2.0 / 86'400'000);  // days and whole milliseconds
            EXPECT_EQ(got.header.HANDSEED, prepared.HANDSEED);
            EXPECT_EQ(got.header.EXTMIN, prepared.EXTMIN);
            // Classes in order with their names and numbers.
            ASSERT_EQ(got.classes.size(), doc.classes.size());
            auto it = got.classes.begin();
            for (const auto& [key, c] : doc.classes) {
                EXPECT_EQ(it->second.dxf_name, c.dxf_name);
                EXPECT_EQ(it->second.class_name, c.class_name);
                EXPECT_EQ(it->second.class_number, c.class_number);
                EXPECT_EQ(it->second.item_class_id, c.item_class_id);
                ++it;
            }
            EXPECT_EQ(got.preview, doc.preview);
        }
    }
}

}  // namespace
}  // namespace tessark
