// The fuzz harnesses in the normal build: every saved finding (a minimised
// input that once crashed a reader, broke a limit or failed the conversion
// check) is replayed through its harness and must pass now; the conversion
// check itself accepts the real drawings; and the record-path input carries
// a whole objects section faithfully.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "harness.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "record_path_document.hpp"
#include "record_path_input.hpp"

int fuzz_entry_dwg_file(const std::uint8_t*, std::size_t);
int fuzz_entry_record_path(const std::uint8_t*, std::size_t);
int fuzz_entry_dxf(const std::uint8_t*, std::size_t);
int fuzz_entry_sat(const std::uint8_t*, std::size_t);
int fuzz_entry_sab(const std::uint8_t*, std::size_t);
int fuzz_entry_compound_file(const std::uint8_t*, std::size_t);
int fuzz_entry_clip_block(const std::uint8_t*, std::size_t);
int fuzz_entry_convert_dwg_file(const std::uint8_t*, std::size_t);
int fuzz_entry_convert_record_path(const std::uint8_t*, std::size_t);

namespace {

namespace fs = std::filesystem;
using namespace tessark;

struct Harness {
    const char* name;
    int (*entry)(const std::uint8_t*, std::size_t);
};

constexpr Harness kHarnesses[] = {
    {"dwg_file", fuzz_entry_dwg_file},
    {"record_path", fuzz_entry_record_path},
    {"dxf", fuzz_entry_dxf},
    {"sat", fuzz_entry_sat},
    {"sab", fuzz_entry_sab},
    {"compound_file", fuzz_entry_compound_file},
    {"clip_block", fuzz_entry_clip_block},
    {"convert_dwg_file", fuzz_entry_convert_dwg_file},
    {"convert_record_path", fuzz_entry_convert_record_path},
};

const fs::path kFindings = TESSARK_FUZZ_FINDINGS_DIR;
const fs::path kFixtures = fs::path(TESSARK_FIXTURES_DIR);

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> run(const Harness& h, const std::vector<std::uint8_t>& bytes) {
    (void)tessark_fuzz::take_findings();
    h.entry(bytes.data(), bytes.size());
    return tessark_fuzz::take_findings();
}

TEST(FuzzReplay, EverySavedFindingPasses) {
    ASSERT_TRUE(fs::is_directory(kFindings)) << kFindings;
    std::size_t replayed = 0;
    for (const auto& folder : fs::directory_iterator(kFindings)) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        const auto h = std::find_if(std::begin(kHarnesses), std::end(kHarnesses),
                                    [&](const Harness& x) { return name == x.name; });
        ASSERT_NE(h, std::end(kHarnesses)) << "findings of an unknown harness: " << name;
        std::vector<fs::path> files;
        for (const auto& f : fs::directory_iterator(folder.path()))
            if (f.is_regular_file() && f.path().extension() != ".md") files.push_back(f.path());
        std::sort(files.begin(), files.end());
        // A harness's folder holds its findings: one with none is a leftover
        // or a finding saved in the wrong place.
        EXPECT_FALSE(files.empty()) << "no finding in " << folder.path();
        for (const fs::path& f : files) {
            const auto bytes = read_bytes(f);
            EXPECT_FALSE(bytes.empty()) << f << " cannot be read or is empty";
            const auto found = run(*h, bytes);
            EXPECT_TRUE(found.empty()) << f.filename() << ": " << found.front();
            ++replayed;
        }
    }
    std::printf("replayed %zu saved findings\n", replayed);
    // The findings saved so far; a tree that lost them replays nothing.
    EXPECT_GE(replayed, 16u) << "saved findings missing below " << kFindings;
}

// The conversion check finds nothing wrong with what the converter writes
// from real drawings: a finding of the fuzzer is a fault, not the check's.
TEST(FuzzReplay, ConversionCheckAcceptsRealDrawings) {
    const Harness& convert = kHarnesses[7];
    for (const char* name : {"ac1032_sample_acad2018.dwg", "ac1027_lt2017_small.dwg", "ac1018_gradient_hatch_acad2018.dwg"}) {
        const fs::path path = kFixtures / "dwg" / name;
        ASSERT_TRUE(fs::exists(path)) << path;
        const auto found = run(convert, read_bytes(path));
        EXPECT_TRUE(found.empty()) << name << ": " << found.front();
    }
}

// A whole objects section packed as a record-path input builds the drawing
// the file reader builds from the same records.
TEST(FuzzReplay, RecordPathInputCarriesAWholeSection) {
    const fs::path path = kFixtures / "dwg" / "ac1027_lt2017_small.dwg";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    DwgReader reader;
    reader.file = &in;
    auto read = read_dwg(reader);
    ASSERT_TRUE(read && read->object_section);
    tessark_fuzz::RecordPathInput input;
    input.version = read->object_section->version;
    input.encoding = read->object_section->encoding;
    for (const auto& [number, c] : read->document.classes) input.classes.push_back(c);
    for (const auto& [handle, offset] : read->object_section->handle_map)
        input.entries.emplace_back(handle, static_cast<std::uint32_t>(offset));
    std::sort(input.entries.begin(), input.entries.end());
    input.section = read->object_section->bytes;
    const auto packed = tessark_fuzz::pack_record_path_input(input);
    const auto doc = tessark_fuzz::build_record_path_document(packed);
    ASSERT_TRUE(doc);
    EXPECT_EQ(count_drawn_entities(*doc), count_drawn_entities(read->document));
    EXPECT_EQ(doc->objects.size(), read->document.objects.size());
    EXPECT_EQ(doc->layers.entries.size(), read->document.layers.entries.size());
    EXPECT_EQ(doc->classes.size(), read->document.classes.size());
}

TEST(FuzzReplay, RecordPathInputRefusesWhatItCannotHold) {
    const auto bytes = [](std::initializer_list<int> v) {
        std::vector<std::uint8_t> out;
        for (const int b : v) out.push_back(static_cast<std::uint8_t>(b));
        return out;
    };
    const std::vector<std::vector<std::uint8_t>> refused = {
        bytes({}),
        bytes({'T', 'K', 'R'}),
        bytes({'T', 'K', 'R', 'Q', 3, 0, 0, 0, 0, 0, 0, 0}),
        bytes({'T', 'K', 'R', 'P', 0, 0, 0, 0, 0, 0, 0, 0}),   // version 0
        bytes({'T', 'K', 'R', 'P', 9, 0, 0, 0, 0, 0, 0, 0}),   // version past AC1032
        bytes({'T', 'K', 'R', 'P', 3, 0, 0xFF, 0xFF, 0, 0}),   // 65535 classes in no bytes
        bytes({'T', 'K', 'R', 'P', 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}),  // entries past the end
        bytes({'T', 'K', 'R', 'P', 3, 0, 1, 0, 1, 0, 0xF3, 1, 0, 0, 0, 9, 'A'}),  // a name past the end
    };
    for (const auto& b : refused) EXPECT_FALSE(tessark_fuzz::parse_record_path_input(b)) << b.size();
    const auto empty = tessark_fuzz::parse_record_path_input(bytes({'T', 'K', 'R', 'P', 3, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->version, DwgVersion::AC1015);
    EXPECT_TRUE(empty->entries.empty() && empty->section.empty());
}

}  // namespace
