// The converter program's modes, log, check file and exit codes, run
// in-process over the real library and over stand-in services.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>

#include "converter.hpp"
#include "converter/damaged_records.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/files.hpp"
#include "support/inflate.hpp"

namespace qel_dwg {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

fs::path u8(const std::string& s) { return fs::path(reinterpret_cast<const char8_t*>(s.c_str())); }

const std::string kFixtures = std::string(TESSARK_FIXTURES_DIR) + "/dwg/";

std::string read_text(const std::string& path) {
    auto bytes = platform::read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// The log's lines, without the indented lines that list, after a written
// file, the records its version could not take.
std::vector<std::string> lines_of(const std::string& text, bool with_details = false) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line feed>");
            break;
        }
        if (with_details || !text.substr(at, end - at).starts_with("  ")) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const std::string name = "qel_dwg_test_" + std::to_string(platform::unix_time_ms()) + "_" +
                                 std::to_string(counter++) + " \xC3\xA9";
        root_ = platform::join_path(platform::temp_folder(), name);
        temp_ = platform::join_path(root_, "tmp") + platform::path_separator();
        out_ = platform::join_path(root_, "out");
        ASSERT_TRUE(platform::create_directories(temp_));
        ASSERT_TRUE(platform::create_directories(out_));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(u8(root_), ec);
    }
    std::string log() const { return read_text(platform::join_path(temp_, "qel_dwg.log")); }
    std::string file(const std::string& name, const Bytes& bytes) const {
        const std::string path = platform::join_path(root_, name);
        EXPECT_TRUE(platform::write_file(path, bytes));
        return path;
    }
    std::string fixture_copy(const std::string& name) const {
        auto bytes = platform::read_file(kFixtures + name);
        EXPECT_TRUE(bytes) << "missing fixture " << name;
        return file(name, bytes ? *bytes : Bytes{});
    }

    std::string root_, temp_, out_;
};

TEST_F(Converter, FewerThanTwoArgumentsTouchNothing) {
    EXPECT_EQ(converter_main({}, temp_), 2);
    EXPECT_EQ(converter_main({"--check"}, temp_), 2);
    EXPECT_FALSE(platform::exists(platform::join_path(temp_, "qel_dwg.log")));
}

TEST_F(Converter, CheckModeReportsVersionAndEntitiesInLogAndCheckFile) {
    const std::string input = fixture_copy("ac1032_sample_acad2018.dwg");
    EXPECT_EQ(converter_main({"--check", input, "ignored"}, temp_), 0);
    tessark::DwgReader reader;
    std::ifstream in(u8(input), std::ios::binary);
    reader.file = &in;
    auto read = tessark::read_dwg(reader);
    ASSERT_TRUE(read);
    const std::string line = "check " + input + ": version=AC1032 entities=" +
                             std::to_string(count_entities(read->document));
    // The read notes come first, indented; the check line closes the run.
    EXPECT_EQ(lines_of(log()), std::vector<std::string>{line});
    EXPECT_TRUE(log().ends_with("\n" + line + "\n")) << log();
    EXPECT_TRUE(lines_of(log(), true).front().starts_with("  read note: ")) << log();
    EXPECT_EQ(read_text(platform::join_path(temp_, "qel_dwg_check.txt")), line);

    const std::string missing = platform::join_path(root_, "nope.dwg");
    EXPECT_EQ(converter_main({"--check", missing}, temp_), 1);
    const auto lines = lines_of(log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("check " + missing + ": ERR IO error: ")) << lines[1];
    EXPECT_EQ(read_text(platform::join_path(temp_, "qel_dwg_check.txt")), lines[1]);
}

TEST_F(Converter, ToDwgWithOneArgumentIsAConversionOfAFileNamedToDwg) {
    EXPECT_EQ(converter_main({"--to-dwg", out_}, temp_), 3);
    const auto lines = lines_of(log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("read --to-dwg ERR IO error: ")) << lines[0];
}

TEST_F(Converter, ConvertsIntoFiveTargetsDeterministically) {
    const std::string input = fixture_copy("ac1018_example.dwg");
    ASSERT_EQ(converter_main({input, out_}, temp_), 0);
    const auto lines = lines_of(log());
    ASSERT_EQ(lines.size(), 6u);
    // Every record left out of a target is listed under that target's line;
    // the read notes come before the first.
    for (const std::string& l : lines_of(log(), true)) {
        if (!l.starts_with("  ") || l.starts_with("  read ")) continue;
        EXPECT_NE(l.find(" record(s) not written for AC10"), std::string::npos) << l;
    }
    // The last line sums the run up and names what it wrote.
    EXPECT_TRUE(lines[5].starts_with("done " + input +
                                     ": wrote 5 of 5 [qel_r15.dwg qel_r16.dwg qel_r17.dwg qel_r18.dwg qel_r19.dwg]; "))
        << lines[5];
    EXPECT_EQ(lines[5].find("most of the drawing was lost"), std::string::npos) << lines[5];
    std::vector<Bytes> first;
    std::size_t k = 0;
    for (const ConverterTarget& t : converter_outputs()) {
        const std::string path = platform::join_path(out_, t.file_name);
        auto bytes = platform::read_file(path);
        ASSERT_TRUE(bytes) << path;
        EXPECT_EQ(lines[k], "wrote " + path + " " + std::string(tessark::display_dwg_version(t.version)) + " (" +
                                std::to_string(bytes->size()) + " bytes)");
        EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 6), tessark::display_dwg_version(t.version));
        first.push_back(*bytes);
        ++k;
    }
    EXPECT_FALSE(platform::exists(platform::join_path(out_, "qel_r15.dwg.part")));
    // A second run gives the same bytes.
    ASSERT_EQ(converter_main({input, out_}, temp_), 0);
    k = 0;
    for (const ConverterTarget& t : converter_outputs())
        EXPECT_EQ(platform::read_file(platform::join_path(out_, t.file_name)).value_or(Bytes{}), first[k++])
            << t.file_name;
}

TEST_F(Converter, MissingInputAndMissingOutputFolder) {
    EXPECT_EQ(converter_main({platform::join_path(root_, "absent.dwg"), out_}, temp_), 3);
    auto lines = lines_of(log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("read " + platform::join_path(root_, "absent.dwg") + " ERR IO error: "));

    const std::string input = fixture_copy("ac1032_sample_acad2018.dwg");
    const std::string folder = platform::join_path(root_, "no such folder");
    EXPECT_EQ(converter_main({input, folder}, temp_), 4);
    lines = lines_of(log());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[6].starts_with("done " + input + ": wrote 0 of 5 []; ")) << lines[6];
    std::size_t k = 1;
    for (const ConverterTarget& t : converter_outputs()) {
        const std::string expected = "write " + platform::join_path(folder, t.file_name) + " " +
                                     std::string(tessark::display_dwg_version(t.version)) + " ERR IO error: ";
        EXPECT_TRUE(lines[k++].starts_with(expected)) << lines[k - 1];
    }
}

TEST_F(Converter, OneFailingTargetIsLoggedAndSkippedAndLeavesNoFile) {
    const std::string input = fixture_copy("ac1032_sample_acad2018.dwg");
    // An older file under the failing target's name is deleted before the write.
    const std::string third = platform::join_path(out_, "qel_r17.dwg");
    ASSERT_TRUE(platform::write_file(third, Bytes{1, 2, 3}));
    ConverterServices services = default_services();
    services.write_dwg = [](const std::string& path, const tessark::Document& doc, tessark::DwgVersion version,
                            const tessark::SharedWriteWork*, tessark::WriteReport* report) -> tessark::Status {
        // A real write that fails: the writer refuses the version.
        if (version == tessark::DwgVersion::AC1021) return tessark::write_dwg_file(path, doc, tessark::DwgVersion::Unknown);
        return tessark::write_dwg_file(path, doc, version, nullptr, report);
    };
    EXPECT_EQ(converter_main({input, out_}, temp_, services), 0);
    const auto lines = lines_of(log());
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t k : {0u, 1u, 3u, 4u}) EXPECT_TRUE(lines[k].starts_with("wrote ")) << lines[k];
    EXPECT_EQ(lines[2], "write " + third + " AC1021 ERR Unsupported CAD version: Unknown version");
    EXPECT_TRUE(lines[5].starts_with("done " + input + ": wrote 4 of 5 [qel_r15.dwg qel_r16.dwg qel_r18.dwg qel_r19.dwg]; "))
        << lines[5];
    EXPECT_FALSE(platform::exists(third));
    EXPECT_FALSE(platform::exists(third + ".part"));
}

// A drawing of which not one record can be read (here: a copy whose
// records all claim a size of 0) is not converted: the read fails with a
// clear error and no empty drawing is written.
TEST_F(Converter, DrawingWithNoReadableRecordIsNotConverted) {
    auto bytes = platform::read_file(kFixtures + "ac1015_example.dwg");
    ASSERT_TRUE(bytes);
    tessark::DwgReader reader;
    std::istringstream in(std::string(bytes->begin(), bytes->end()), std::ios::binary);
    reader.file = &in;
    auto first = tessark::read_dwg(reader);
    ASSERT_TRUE(first && first->object_section);
    const auto& section = *first->object_section;
    std::int64_t lowest = -1;
    for (const auto& [h, offset] : section.handle_map)
        if (offset >= 0 && (lowest < 0 || offset < lowest)) lowest = offset;
    ASSERT_GE(lowest, 0);
    ASSERT_LE(static_cast<std::size_t>(lowest) + 64, section.bytes.size());
    // The section's place in the file, found by the bytes of its first record.
    const auto from = section.bytes.begin() + lowest;
    const auto at = std::search(bytes->begin(), bytes->end(), from, from + 64);
    ASSERT_NE(at, bytes->end());
    const std::ptrdiff_t base = (at - bytes->begin()) - lowest;
    for (const auto& [h, offset] : section.handle_map) {
        const std::ptrdiff_t p = base + offset;
        if (offset < 0 || p < 0 || static_cast<std::size_t>(p) + 2 > bytes->size()) continue;
        (*bytes)[static_cast<std::size_t>(p)] = 0;
        (*bytes)[static_cast<std::size_t>(p) + 1] = 0;
    }
    const std::string input = file("emptied.dwg", *bytes);
    EXPECT_EQ(converter_main({input, out_}, temp_), 3);
    const auto lines = lines_of(log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("read " + input + " ERR ")) << lines[0];
    EXPECT_NE(lines[0].find("No record of the objects section could be read"), std::string::npos) << lines[0];
    for (const ConverterTarget& t : converter_outputs())
        EXPECT_FALSE(platform::exists(platform::join_path(out_, t.file_name))) << t.file_name;
}

TEST_F(Converter, LogIsDeletedOnlyWhenLargerThan65536Bytes) {
    const std::string path = platform::join_path(temp_, "qel_dwg.log");
    for (std::size_t size : {65536u, 65537u}) {
        ASSERT_TRUE(platform::write_file(path, Bytes(size, 'x')));
        start_log(temp_);
        append_log(temp_, "next line");
        const std::string text = log();
        if (size == 65536) {
            EXPECT_EQ(text.size(), size + 10);
            EXPECT_TRUE(text.ends_with("xnext line\n"));
        } else {
            EXPECT_EQ(text, "next line\n");
        }
    }
    append_log(platform::join_path(root_, "no folder"), "ignored");  // no failure shows
}

TEST_F(Converter, CountsEntitiesOtherThanBlockMarkers) {
    tessark::Document doc = tessark::empty_document();
    doc.entities.push_back(std::make_shared<tessark::EntityType>(tessark::Block{}));
    doc.entities.push_back(std::make_shared<tessark::EntityType>(tessark::BlockEnd{}));
    EXPECT_EQ(count_entities(doc), 0u);
    doc.entities.push_back(std::make_shared<tessark::EntityType>(tessark::Line{}));
    EXPECT_EQ(count_entities(doc), 1u);
}

// Targets written at once: bounded by the workers, the five targets and the
// memory budget (300 bytes per record, between 64 and 512 MiB, at 100 bytes
// per record and target), at least one.
TEST(ConverterTargets, ConcurrentWritesFitWorkersAndMemory) {
    struct Case {
        std::uint64_t records;
        std::size_t workers;
        std::size_t lanes;
    };
    for (const Case& c : std::initializer_list<Case>{
             {81'195, 8, 5},     // a large drawing: all five at once
             {81'195, 2, 2},     // two workers
             {81'195, 1, 1},     // one worker: one after the other
             {0, 8, 5},          // an empty drawing
             {100'000, 8, 5},    // the smallest budget, 64 MiB: all five
             {150'000, 8, 4},    // 15 MB a target: four fit the smallest budget
             {1'000'000, 8, 3},  // 100 MB a target, 300 MB of budget: three
             {2'000'000, 8, 2},  // 200 MB a target, 600 MB of budget capped at 512: two
             {6'000'000, 8, 1},  // 600 MB a target, above the largest budget: one at a time
             {6'000'000, 0, 1},  // never none
         })
        EXPECT_EQ(concurrent_targets(c.records, 5, c.workers), c.lanes) << c.records << " records, " << c.workers;
}

// Every target written at the same time gives the bytes that writing it on
// its own gives (the drawing with the most records, read slowly enough for
// its targets to be written side by side).
TEST_F(Converter, TargetsWrittenAtOnceEqualThoseWrittenAlone) {
    const std::string input = fixture_copy("ac1012_example_r13.dwg");
    ASSERT_EQ(converter_main({input, out_}, temp_), 0);
    auto read = default_services().read_dwg(input);
    ASSERT_TRUE(read);
    for (const ConverterTarget& target : converter_outputs()) {
        const std::string alone = platform::join_path(temp_, "alone.dwg");
        ASSERT_TRUE(tessark::write_dwg_file(alone, read->document, target.version));
        EXPECT_EQ(platform::read_file(platform::join_path(out_, std::string(target.file_name))).value_or(Bytes{}),
                  platform::read_file(alone).value_or(Bytes{1}))
            << target.file_name;
    }
}

TEST(DxfProbe, CapacityHints) {
    EXPECT_EQ(dxf_capacity_hint(4800), 16u);
    EXPECT_EQ(dxf_capacity_hint(30000), 100u);
    EXPECT_EQ(dxf_capacity_hint(5399), 17u);
    EXPECT_EQ(dxf_capacity_hint(0), 16u);
}

Bytes binary_head(std::uint8_t b22, std::uint8_t b23) {
    const std::string s = "AutoCAD Binary DXF";
    Bytes b(s.begin(), s.end());
    b.insert(b.end(), {0x0D, 0x0A, 0x1A, 0x00, b22, b23});
    return b;
}

// The DXF mode over a stand-in reader that records what the program examined.
TEST_F(Converter, DxfModeExaminesTheInput) {
    struct Seen {
        DxfProbe probe;
        std::uint64_t hint = 0;
        int calls = 0;
    } seen;
    ConverterServices services = default_services();
    services.read_dxf = [&](const std::string&, const DxfProbe& p, std::uint64_t hint) -> tessark::Result<tessark::Document> {
        seen = {p, hint, seen.calls + 1};
        return tessark::new_document();
    };
    const std::string output = platform::join_path(out_, "out.dwg");
    struct Case {
        Bytes bytes;
        bool binary;
        bool one_byte;
    };
    Bytes ascii(5399, ' ');
    const Case cases[] = {
        {Bytes{'0', '\n'}, false, false},
        {ascii, false, false},
        {binary_head(0x00, 0x53), true, true},
        {binary_head(0x00, 0x00), true, false},
        {binary_head(0x00, 0x7F), true, false},
        {binary_head(0x01, 0x53), true, false},
    };
    for (const Case& c : cases) {
        const std::string input = file("in.dxf", c.bytes);
        EXPECT_EQ(converter_main({"--to-dwg", input, output}, temp_, services), 0);
        EXPECT_EQ(seen.probe.binary, c.binary);
        EXPECT_EQ(seen.probe.one_byte_group_codes, c.one_byte);
        EXPECT_EQ(seen.probe.data_offset, c.binary ? 22u : 0u);
    }
    EXPECT_EQ(seen.calls, 6);
    const std::string input = file("in.dxf", ascii);
    EXPECT_EQ(converter_main({"--to-dwg", input, output}, temp_, services), 0);
    EXPECT_EQ(seen.hint, 17u);
    const auto written = platform::read_file(output);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::string(written->begin(), written->begin() + 6), "AC1021");
    const auto to_dwg_lines = lines_of(log());
    ASSERT_GE(to_dwg_lines.size(), 2u);
    EXPECT_EQ(to_dwg_lines[to_dwg_lines.size() - 2], "to-dwg wrote " + output + " (0 entities)");
    EXPECT_EQ(to_dwg_lines.back(),
              "to-dwg done " + output + ": 0 entities; 0 read notes (0 errors); 0 records not written");

    // Damaged binary sentinels fail before the reader is called.
    const int calls = seen.calls;
    Bytes short_head = binary_head(0, 0);
    short_head.resize(20);
    Bytes wrong_tail = binary_head(0, 0);
    wrong_tail[19] = 0x0D;
    for (const auto& [bytes, error] : {std::pair{short_head, std::string("IO error: ")},
                                       std::pair{wrong_tail, std::string("Parse error: Invalid binary DXF sentinel")}}) {
        const std::string in = file("bad.dxf", bytes);
        EXPECT_EQ(converter_main({"--to-dwg", in, output}, temp_, services), 3);
        EXPECT_TRUE(lines_of(log()).back().starts_with("to-dwg read " + in + " ERR " + error)) << lines_of(log()).back();
    }
    EXPECT_EQ(seen.calls, calls);

    // An output that cannot be created.
    const std::string bad_output = platform::join_path(platform::join_path(root_, "missing"), "x.dwg");
    EXPECT_EQ(converter_main({"--to-dwg", input, bad_output}, temp_, services), 4);
    EXPECT_TRUE(lines_of(log()).back().starts_with("to-dwg write " + bad_output + " ERR IO error: "));
}

// The data of a gzip file (one member): its header skipped, its deflate
// data inflated; nothing on a header it does not know.
std::optional<Bytes> gunzip(const Bytes& file) {
    if (file.size() < 18 || file[0] != 0x1F || file[1] != 0x8B || file[2] != 8) return std::nullopt;
    const std::uint8_t flags = file[3];
    std::size_t p = 10;
    if (flags & 4) p += 2 + (file[p] | (std::size_t{file[p + 1]} << 8));
    for (const std::uint8_t text : {std::uint8_t{8}, std::uint8_t{16}})
        if (flags & text)
            while (p < file.size() && file[p++] != 0) {
            }
    if (flags & 2) p += 2;
    if (p >= file.size()) return std::nullopt;
    return tessark::test::Inflater(std::span(file).subspan(p)).run();
}

// A drawing whose polyline vertices repeat every ten points: its AC1021
// output's objects section holds more than ten times the file's length
// (pages of 63,488 bytes stored in about 50), and it reads back whole.
TEST_F(Converter, HighlyCompressedAc1021OutputReadsBackWhole) {
    const std::string name = "lwpolyline_100000_vertices_control.dxf.gz";
    auto packed = platform::read_file(std::string(TESSARK_FIXTURES_DIR) + "/damaged-silent/" + name);
    ASSERT_TRUE(packed) << "missing fixture " << name;
    const auto dxf = gunzip(*packed);
    ASSERT_TRUE(dxf);
    const std::string input = file("in.dxf", *dxf);
    const std::string output = platform::join_path(out_, "out.dwg");
    ASSERT_EQ(converter_main({"--to-dwg", input, output}, temp_), 0);
    const auto written = platform::read_file(output);
    ASSERT_TRUE(written);
    // 1.6 MB of DXF, some 850,000 bytes of objects, under 64 KiB of file.
    EXPECT_LT(written->size(), 65536u);
    ASSERT_EQ(converter_main({"--check", output}, temp_), 0);
    EXPECT_EQ(lines_of(log()).back(), "check " + output + ": version=AC1021 entities=2");
}

TEST_F(Converter, DxfModeReadsTheDrawingAndWritesAc1021) {
    const std::string input = file("in.dxf", Bytes{'0', '\n', 'E', 'O', 'F', '\n'});
    const std::string output = platform::join_path(out_, "out.dwg");
    EXPECT_EQ(converter_main({"--to-dwg", input, output}, temp_), 0);
    EXPECT_EQ(log(), "to-dwg wrote " + output + " (0 entities)\nto-dwg done " + output +
                         ": 0 entities; 0 read notes (0 errors); 0 records not written\n");
    EXPECT_TRUE(platform::exists(output));
    // A drawing without its end marker is an input error.
    const std::string cut = file("cut.dxf", Bytes{'0', '\n', 'S', 'E', 'C', 'T', 'I', 'O', 'N', '\n'});
    EXPECT_EQ(converter_main({"--to-dwg", cut, output}, temp_), 3);
    EXPECT_EQ(lines_of(log()).back(),
              "to-dwg read " + cut + " ERR Parse error: drawing stream ended before the section name");
    EXPECT_EQ(converter_main({"--to-dwg", platform::join_path(root_, "none.dxf"), output}, temp_), 3);
    EXPECT_TRUE(lines_of(log()).back().starts_with("to-dwg read " + platform::join_path(root_, "none.dxf") +
                                                   " ERR IO error: "));
}

std::size_t count_lines_starting(const std::string& text, std::string_view lead) {
    std::size_t n = 0;
    for (const std::string& l : lines_of(text, true)) n += l.starts_with(lead);
    return n;
}

// The log is started afresh only when a run begins: a run whose own lines
// pass 64 KiB (here the read notes of a drawing that lost its entities)
// keeps every one of them, and the next run starts a new log.
TEST_F(Converter, ARunsLinesStayCompletePastTheLogLimit) {
    const auto damaged = test_drawings::drawing_with_many_notes(TESSARK_FIXTURES_DIR);
    ASSERT_TRUE(damaged);
    const std::string input = file("many notes.dwg", *damaged);
    const std::string earlier = std::string(65000, 'x') + "\n";
    const std::string path = platform::join_path(temp_, "qel_dwg.log");
    ASSERT_TRUE(platform::write_file(path, Bytes(earlier.begin(), earlier.end())));
    ASSERT_EQ(converter_main({input, out_}, temp_), 0);
    std::string text = log();
    EXPECT_TRUE(text.starts_with(earlier)) << "a log of 65,001 bytes is kept when the run starts";
    EXPECT_GT(text.size() - earlier.size(), 65536u) << "the run's own lines pass the limit";
    text = text.substr(earlier.size());
    // Every read note is in the log, one per line, before the first output
    // (the reader keeps 900 notes of damaged records, so that its closing
    // notes fit below its limit of 1000).
    EXPECT_GE(count_lines_starting(text, "  read error: "), 900u);
    EXPECT_EQ(count_lines_starting(text, "  read notes: "), 1u) << "and the count of those not kept";
    EXPECT_LT(text.find("  read error: "), text.find("wrote "));
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 6u);
    std::size_t k = 0;
    for (const ConverterTarget& t : converter_outputs())
        EXPECT_TRUE(lines[k++].starts_with("wrote " + platform::join_path(out_, t.file_name) + " ")) << lines[k - 1];
    // The summary says what was written and that most of the drawing was lost.
    const std::string& summary = lines[5];
    EXPECT_TRUE(summary.starts_with("done " + input +
                                    ": wrote 5 of 5 [qel_r15.dwg qel_r16.dwg qel_r17.dwg qel_r18.dwg qel_r19.dwg]; "))
        << summary;
    EXPECT_NE(summary.find(" records could not be read"), std::string::npos) << summary;
    EXPECT_NE(summary.find("; most of the drawing was lost: "), std::string::npos) << summary;
    EXPECT_TRUE(text.ends_with(summary + "\n")) << "the summary is the run's last line";

    // The next run finds the log past the limit and starts it afresh.
    const std::string small = fixture_copy("ac1032_sample_acad2018.dwg");
    ASSERT_EQ(converter_main({small, out_}, temp_), 0);
    text = log();
    EXPECT_TRUE(text.starts_with("wrote ") || text.starts_with("  read ")) << text.substr(0, 200);
    EXPECT_EQ(count_lines_starting(text, "done "), 1u);
    EXPECT_TRUE(lines_of(text).back().starts_with("done " + small + ": wrote 5 of 5 [")) << lines_of(text).back();
}

// Half of a drawing file converts (its objects cannot be found): the read
// error is in the log, and the summary says that most of the drawing was lost.
TEST_F(Converter, HalfAFileSaysSoInItsSummaryLine) {
    auto bytes = platform::read_file(kFixtures + "ac1015_example.dwg");
    ASSERT_TRUE(bytes);
    bytes->resize(bytes->size() / 2);
    const std::string input = file("half.dwg", *bytes);
    ASSERT_EQ(converter_main({input, out_}, temp_), 0);
    const std::string text = log();
    EXPECT_NE(text.find("\n  read error: Failed to extract handles section: "), std::string::npos) << text;
    const std::string summary = lines_of(text).back();
    EXPECT_TRUE(summary.starts_with("done " + input + ": wrote 5 of 5 [")) << summary;
    EXPECT_NE(summary.find("; 0 entities; "), std::string::npos) << summary;
    EXPECT_TRUE(summary.ends_with("; most of the drawing was lost: its objects could not be read")) << summary;
}

// The summary counts what the outputs hold, and says that most of the
// drawing was lost when an output holds fewer than half of the entities the
// file lists, whatever the count of records skipped.
TEST_F(Converter, SummaryCountsWhatTheOutputsHold) {
    struct Case {
        const char* file;
        const char* counts;  // the summary's part on entities
        const char* lost;    // its loss part; empty: none
    };
    const Case cases[] = {
        // The object map is cut short: 25 entities reach the outputs of the
        // 145 that the blocks list.
        {"handles_section_truncated_ac1027_stored.dwg", "; 25 entities; ",
         "; most of the drawing was lost: the AC1015 output holds 25 of the 145 entities the file lists"},
        // A bit of the object map flipped: every record is kept.
        {"handle_map_bitflip_ac1014.dwg", "; 17 entities; ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = platform::read_file(std::string(TESSARK_FIXTURES_DIR) + "/damaged-silent/" + c.file);
        ASSERT_TRUE(bytes) << "missing fixture " << c.file;
        const std::string input = file(c.file, *bytes);
        ASSERT_EQ(converter_main({input, out_}, temp_), 0);
        const std::string summary = lines_of(log()).back();
        EXPECT_TRUE(summary.starts_with("done " + input + ": wrote 5 of 5 [")) << summary;
        EXPECT_NE(summary.find(c.counts), std::string::npos) << summary;
        if (*c.lost)
            EXPECT_TRUE(summary.ends_with(c.lost)) << summary;
        else
            EXPECT_EQ(summary.find("most of the drawing was lost"), std::string::npos) << summary;
    }
    // Outputs that hold different counts are named one by one.
    ConversionSummary s;
    s.input = "in.dwg";
    s.entities = {{tessark::DwgVersion::AC1015, 3}, {tessark::DwgVersion::AC1018, 5}};
    EXPECT_NE(summary_line(s).find("]; entities: AC1015 3, AC1018 5; 0 read notes"), std::string::npos)
        << summary_line(s);
}

// Read notes become single log lines of a bounded length.
TEST(ConverterNotes, LinesOfTheNotifications) {
    tessark::NotificationList notes;
    tessark::push_notification(notes, tessark::NotificationKind::Error, "bad record\nat 0x10");
    tessark::push_notification(notes, tessark::NotificationKind::Info, "attached");
    tessark::push_notification(notes, tessark::NotificationKind::NotSupported, std::string(600, 'a') + "\xC3\xA9");
    auto lines = note_lines(notes);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "  read error: bad record at 0x10");
    EXPECT_EQ(lines[1], "  read note: attached");
    EXPECT_EQ(lines[2], "  read not supported: " + std::string(kLoggedNoteBytes, 'a') + "...");
    // A cut never splits a character.
    EXPECT_EQ(loggable_note(std::string(kLoggedNoteBytes - 1, 'a') + "\xC3\xA9"), std::string(kLoggedNoteBytes - 1, 'a') + "...");
    EXPECT_EQ(loggable_note(std::string(kLoggedNoteBytes - 2, 'a') + "\xC3\xA9"), std::string(kLoggedNoteBytes - 2, 'a') + "\xC3\xA9");
    // What the list did not keep is counted.
    for (int i = 0; i < 1005; ++i) tessark::push_notification(notes, tessark::NotificationKind::Error, "e");
    lines = note_lines(notes);
    ASSERT_EQ(lines.size(), tessark::NotificationList::kLimit + 1);
    EXPECT_EQ(lines.back(), "  read notes: 8 more not kept (8 errors)");
}

// A class-numbered kind kept without a reader is named by its class in the
// "not written" lines, not by its type code.
TEST(ConverterNotes, KindsWithoutAReaderAreNamedByTheirClass) {
    tessark::UnknownEntity e = tessark::new_unknown_entity("DWG_TYPE_-3");
    e.dwg_type = 65533;
    EXPECT_EQ(tessark::record_kind_label(tessark::EntityType(e)), "UnknownEntity MULTILEADER");
    e.name = "DWG_TYPE_-1";
    e.dwg_type = 65535;
    EXPECT_EQ(tessark::record_kind_label(tessark::EntityType(e)), "UnknownEntity IMAGE");
    // Kinds with fixed type codes go by their DXF names.
    for (const auto& [code, name] : {std::pair<std::uint16_t, const char*>{37, "REGION"}, {38, "3DSOLID"},
                                     {39, "BODY"}, {45, "LEADER"}, {47, "MLINE"}}) {
        e.name = "DWG_TYPE_" + std::to_string(code);
        e.dwg_type = code;
        EXPECT_EQ(tessark::record_kind_label(tessark::EntityType(e)), std::string("UnknownEntity ") + name);
    }
    e.name = "DWG_TYPE_1000";
    e.dwg_type = 1000;
    EXPECT_EQ(tessark::record_kind_label(tessark::EntityType(e)), "UnknownEntity DWG_TYPE_1000");
    e.name = "ACME_WIDGET";
    EXPECT_EQ(tessark::record_kind_label(tessark::EntityType(e)), "UnknownEntity ACME_WIDGET");
}

// What a DXF conversion leaves out is named and counted as in the
// conversion mode, and the summary counts it.
TEST_F(Converter, ToDwgLogsTheRecordsNotWrittenAndCountsThem) {
    const std::string dxf =
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
        "0\nACME_WIDGET\n8\n0\n10\n1\n20\n2\n30\n0\n"
        "0\nACME_WIDGET\n8\n0\n10\n3\n20\n4\n30\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    const std::string input = file("widgets.dxf", Bytes(dxf.begin(), dxf.end()));
    const std::string output = platform::join_path(out_, "widgets.dwg");
    ASSERT_EQ(converter_main({"--to-dwg", input, output}, temp_), 0);
    const auto all = lines_of(log(), true);
    const auto wrote = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.starts_with("to-dwg wrote "); });
    ASSERT_NE(wrote, all.end()) << log();
    const auto lost = std::find(wrote, all.end(), "  2 UnknownEntity ACME_WIDGET record(s) not written for AC1021");
    EXPECT_NE(lost, all.end()) << log();
    EXPECT_TRUE(all.back().starts_with("to-dwg done " + output + ": ")) << all.back();
    EXPECT_TRUE(all.back().ends_with("; 2 records not written")) << all.back();
}

// Memory exhausted (or any other failure thrown out of the library) in
// any mode ends the run with exit 3 and a log line; a conversion also sums
// up what it wrote before, and no part of the cut-off output is left.
TEST_F(Converter, ExhaustedMemoryEndsWithExit3AndALogLine) {
    const std::string input = fixture_copy("ac1032_sample_acad2018.dwg");
    ConverterServices services = default_services();
    ConverterServices reading = services;
    reading.read_dwg = [](const std::string&) -> tessark::Result<ReadDrawing> { throw std::bad_alloc(); };
    EXPECT_EQ(converter_main({input, out_}, temp_, reading), 3);
    EXPECT_EQ(lines_of(log()).back(), "read " + input + " ERR out of memory");
    EXPECT_EQ(converter_main({"--check", input}, temp_, reading), 3);
    EXPECT_EQ(lines_of(log()).back(), "check " + input + ": ERR out of memory");
    EXPECT_EQ(read_text(platform::join_path(temp_, "qel_dwg_check.txt")), "check " + input + ": ERR out of memory");

    ConverterServices writing = services;
    writing.write_dwg = [](const std::string& path, const tessark::Document& doc, tessark::DwgVersion version,
                           const tessark::SharedWriteWork*, tessark::WriteReport* report) -> tessark::Status {
        if (version != tessark::DwgVersion::AC1021) return tessark::write_dwg_file(path, doc, version, nullptr, report);
        // Cut off while the file is being written.
        EXPECT_TRUE(platform::write_file(path + ".part", Bytes{1, 2, 3}));
        throw std::bad_alloc();
    };
    EXPECT_EQ(converter_main({input, out_}, temp_, writing), 3);
    auto lines = lines_of(log());
    ASSERT_GE(lines.size(), 4u);
    const std::string third = platform::join_path(out_, "qel_r17.dwg");
    EXPECT_TRUE(lines[lines.size() - 4].starts_with("wrote " + platform::join_path(out_, "qel_r15.dwg"))) << log();
    EXPECT_TRUE(lines[lines.size() - 3].starts_with("wrote " + platform::join_path(out_, "qel_r16.dwg"))) << log();
    EXPECT_EQ(lines[lines.size() - 2], "write " + third + " AC1021 ERR out of memory");
    EXPECT_TRUE(lines.back().starts_with("done " + input + ": wrote 2 of 5 [qel_r15.dwg qel_r16.dwg]; ")) << lines.back();
    EXPECT_TRUE(lines.back().ends_with("; stopped: out of memory")) << lines.back();
    EXPECT_FALSE(platform::exists(third));
    EXPECT_FALSE(platform::exists(third + ".part"));
    EXPECT_FALSE(platform::exists(platform::join_path(out_, "qel_r18.dwg"))) << "the run ends at the failure";

    const std::string dxf = file("in.dxf", Bytes{'0', '\n', 'E', 'O', 'F', '\n'});
    const std::string output = platform::join_path(out_, "out.dwg");
    ConverterServices dxf_reading = services;
    dxf_reading.read_dxf = [](const std::string&, const DxfProbe&, std::uint64_t) -> tessark::Result<tessark::Document> {
        throw std::bad_alloc();
    };
    EXPECT_EQ(converter_main({"--to-dwg", dxf, output}, temp_, dxf_reading), 3);
    EXPECT_EQ(lines_of(log()).back(), "to-dwg read " + dxf + " ERR out of memory");
    // An earlier file under the output's name stays as it was.
    ASSERT_TRUE(platform::write_file(output, Bytes{9, 9}));
    ConverterServices other = services;
    other.write_dwg = [](const std::string& path, const tessark::Document&, tessark::DwgVersion,
                         const tessark::SharedWriteWork*, tessark::WriteReport*) -> tessark::Status {
        EXPECT_TRUE(platform::write_file(path + ".part", Bytes{1}));
        throw std::length_error("vector too long");
    };
    EXPECT_EQ(converter_main({"--to-dwg", dxf, output}, temp_, other), 3);
    EXPECT_EQ(lines_of(log()).back(), "to-dwg write " + output + " ERR unexpected failure: vector too long");
    EXPECT_EQ(platform::read_file(output).value_or(Bytes{}), (Bytes{9, 9}));
    EXPECT_FALSE(platform::exists(output + ".part"));
}

}  // namespace
}  // namespace qel_dwg
