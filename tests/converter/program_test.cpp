// The built qel-dwg program as its own process: exit codes, the log in the
// temporary folder its environment names, the five targets, and nothing on
// standard output.
#include <gtest/gtest.h>

#include <sstream>

#include <cstdlib>
#include <filesystem>

#include "converter.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace qel_dwg {
namespace {

namespace fs = std::filesystem;

// The cast to char8_t picks the path constructor that reads the bytes as UTF-8; from plain char,
// Windows would read them in its narrow code page and could miss folders with non-ASCII names.
fs::path u8(const std::string& s) { return fs::path(reinterpret_cast<const char8_t*>(s.c_str())); }

// Changes the environment of the test process itself, which the programs it starts then inherit.
// The 1 passed to setenv overwrites a value already there.
void set_env(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// Gives each test a folder of its own, root_, with the child's temporary folder inside it. The log
// therefore starts out absent in each test and holds only what that test's own runs wrote.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        program_ = platform::join_path(platform::executable_folder(), "..\\qel-dwg\\qel-dwg.exe");
#else
        program_ = platform::join_path(platform::executable_folder(), "../qel-dwg/qel-dwg");
#endif
        // A fatal failure here skips the test body, though TearDown still runs; root_ and saved_
        // are then still empty.
        ASSERT_TRUE(platform::is_regular_file(program_)) << "build qel-dwg first: " << program_;
        root_ = platform::join_path(platform::temp_folder(),
                                    "qel_dwg_program_" + std::to_string(platform::unix_time_ms()));
        temp_ = platform::join_path(root_, "tmp");
        ASSERT_TRUE(platform::create_directories(temp_));
        // The child takes its temporary folder from the environment.
        for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
            if (auto old = platform::get_env(name)) saved_.emplace_back(name, *old);
            set_env(name, temp_);
        }
    }
    void TearDown() override {
        // Later tests in this process look up the temporary folder again in SetUp, so the saved
        // values go back before the folder they were replaced with is deleted.
        for (const auto& [name, value] : saved_) set_env(name.c_str(), value);
        std::error_code ec;
        // With an error_code the removal does not throw, and a file that cannot be deleted does
        // not fail the test.
        fs::remove_all(u8(root_), ec);
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. When the process did
    // not exit normally, the failure is recorded and exit_code is still returned to the caller's
    // comparison.
    std::uint32_t run(const std::vector<std::string>& args) {
        const auto outcome = platform::run_process(program_, args, 300000);
        EXPECT_EQ(outcome.state, platform::ProcessOutcome::State::exited) << outcome.error_text;
        return outcome.exit_code;
    }
    // A log that cannot be read comes back as an empty string, so a caller cannot tell it from an
    // empty one.
    std::string log() const {
        auto b = platform::read_file(platform::join_path(temp_, "qel_dwg.log"));
        return b ? std::string(b->begin(), b->end()) : std::string();
    }

    std::string program_, root_, temp_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Program, ExitCodesOfTheMainCases) {
    EXPECT_EQ(run({}), 2u);
    EXPECT_EQ(run({"only-one"}), 2u);
    // Must stay ahead of the --check run below, which creates the log; here it shows that the two
    // usage failures wrote none.
    EXPECT_FALSE(platform::exists(platform::join_path(temp_, "qel_dwg.log")));

    const std::string missing = platform::join_path(root_, "missing \xC3\xA9.dwg");
    EXPECT_EQ(run({"--check", missing}), 1u);
    const std::string check = "check " + missing + ": ERR IO error: ";
    EXPECT_TRUE(log().starts_with(check)) << log();
    auto file = platform::read_file(platform::join_path(temp_, "qel_dwg_check.txt"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::string(file->begin(), file->end()).starts_with(check));

    // An input that cannot be opened gives 3 in both converting modes, against 1 under --check.
    // The last case has a readable drawing but no output folder, which gives 4.
    EXPECT_EQ(run({"--to-dwg", platform::join_path(root_, "none.dxf"), platform::join_path(root_, "o.dwg")}), 3u);
    EXPECT_EQ(run({missing, root_}), 3u);
    const std::string fixture = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1032_sample_acad2018.dwg";
    EXPECT_EQ(run({fixture, platform::join_path(root_, "no folder")}), 4u);
}

TEST_F(Program, ConvertsIntoTheFolderWithTheTrailingSeparatorAsTheHelperPassesIt) {
    const std::string fixture = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1018_example.dwg";
    // The space makes the argument need quotes on Windows, where a backslash just before the
    // closing quote would escape that quote unless it is doubled.
    const std::string out = platform::join_path(root_, "out put") + platform::path_separator();
    ASSERT_TRUE(platform::create_directories(out));
    EXPECT_EQ(run({fixture, out}), 0u);
    for (const ConverterTarget& t : converter_outputs()) {
        const auto size = platform::file_size(platform::join_path(out, t.file_name));
        ASSERT_TRUE(size) << t.file_name;
        EXPECT_GT(*size, 0u);
    }
    // One line per file; the indented lines under a file's line list the
    // records its version could not take.
    std::istringstream lines(log());
    int files = 0;
    // starts_with adds 1 or 0 for each line, so indented lines count nothing.
    for (std::string line; std::getline(lines, line);) files += line.starts_with("wrote ");
    EXPECT_EQ(files, 5);
}

// Each process hashes with a seed of its own: two runs over the same drawing
// give the same bytes, so no output depends on the order of a hash map.
TEST_F(Program, TwoRunsGiveTheSameBytes) {
    for (const char* name : {"ac1018_example.dwg", "ac1021_sheet_xrefs_autodesk.dwg"}) {
        SCOPED_TRACE(name);
        const std::string fixture = std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name;
        const std::string first = platform::join_path(root_, std::string("first ") + name);
        const std::string second = platform::join_path(root_, std::string("second ") + name);
        ASSERT_TRUE(platform::create_directories(first));
        ASSERT_TRUE(platform::create_directories(second));
        EXPECT_EQ(run({fixture, first}), 0u);
        EXPECT_EQ(run({fixture, second}), 0u);
        for (const ConverterTarget& t : converter_outputs()) {
            const auto a = platform::read_file(platform::join_path(first, t.file_name));
            const auto b = platform::read_file(platform::join_path(second, t.file_name));
            ASSERT_TRUE(a && b) << t.file_name;
            // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not the
            // contents of both files.
            EXPECT_TRUE(*a == *b) << t.file_name;
        }
    }
}

// The worker count changes no byte of the five targets; an unusable count
// is a usage failure that starts no run.
TEST_F(Program, OneAndEightWorkersGiveTheSameBytes) {
    const std::string fixture = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1021_example.dwg";
    // A drawing large enough for every parallel step: records decoded in
    // batches, long entity runs written in chunks, targets written at once.
    tessark::Document large = tessark::new_document();
    large.version = tessark::DwgVersion::AC1027;
    // Gives 12,000 lines and, for i = 0, 5, ... 11995, 2,400 circles: 14,400 entities. After the
    // first circle, the circles part the lines into runs of five.
    for (int i = 0; i < 12000; ++i) {
        tessark::Line l;
        l.start_point = {static_cast<double>(i), 0, 0};
        l.end_point = {static_cast<double>(i), 1, 0};
        (void)tessark::add_entity(large, l);
        if (i % 5 == 0) (void)tessark::add_entity(large, tessark::Circle{});
    }
    const std::string generated = platform::join_path(root_, "lines.dwg");
    ASSERT_TRUE(tessark::write_dwg_file(generated, large));
    // Both inputs write to the same two folders, so the second pass needs create_directories to
    // succeed on a folder that exists.
    for (const std::string& input : {fixture, generated}) {
        SCOPED_TRACE(input);
        const std::string one = platform::join_path(root_, "one");
        const std::string eight = platform::join_path(root_, "eight");
        ASSERT_TRUE(platform::create_directories(one));
        ASSERT_TRUE(platform::create_directories(eight));
        // The two runs also cover both spellings of the option, with the count as a separate
        // argument and after an equals sign.
        EXPECT_EQ(run({"--jobs", "1", input, one}), 0u);
        EXPECT_EQ(run({"--jobs=8", input, eight}), 0u);
        for (const ConverterTarget& t : converter_outputs()) {
            const auto a = platform::read_file(platform::join_path(one, t.file_name));
            const auto b = platform::read_file(platform::join_path(eight, t.file_name));
            ASSERT_TRUE(a && b) << t.file_name;
            EXPECT_TRUE(*a == *b) << t.file_name;
        }
    }
    EXPECT_EQ(run({"--jobs=1", "--check", fixture}), 0u);
    // Taken after a successful run, so the comparison at the end is against a log that should
    // already have content.
    const std::string before = log();
    EXPECT_EQ(run({"--jobs", "0", "--check", fixture}), 2u);
    // Here the count is left out, and the word after --jobs is another option.
    EXPECT_EQ(run({"--jobs", "--check", fixture}), 2u);
    EXPECT_EQ(log(), before);
}

TEST_F(Program, NonAsciiInputAndOutputPaths) {
    // Drawing paths from users' folders are often not ASCII: every file call
    // must take them whole (on Windows through the wide-character API).
    const std::string folder = platform::join_path(root_, "\xE5\xBC\xA0\xE4\xB8\x89 \xC3\xBC");  // "张三 ü"
    ASSERT_TRUE(platform::create_directories(folder));
    auto bytes = platform::read_file(std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1032_sample_acad2018.dwg");
    ASSERT_TRUE(bytes);
    const std::string input = platform::join_path(folder, "\xE5\x9B\xBE\xE7\xBA\xB8.dwg");  // "图纸.dwg"
    ASSERT_TRUE(platform::write_file(input, *bytes));
    EXPECT_EQ(run({"--check", input}), 0u);
    // The check line follows the read notes.
    EXPECT_NE(("\n" + log()).find("\ncheck " + input + ": version=AC1032"), std::string::npos) << log();
    EXPECT_EQ(run({input, folder}), 0u);
    for (const ConverterTarget& t : converter_outputs())
        EXPECT_TRUE(platform::is_regular_file(platform::join_path(folder, t.file_name))) << t.file_name;
}

#ifndef _WIN32
TEST_F(Program, WritesNothingOnStandardOutput) {
    const std::string fixture = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1032_sample_acad2018.dwg";
    const std::string stdout_file = platform::join_path(root_, "stdout.txt");
    // The single quotes keep spaces in the paths together for the shell, so no path may hold a
    // single quote. Standard error is joined to the same file, so its size of 0 covers both
    // streams.
    const std::string command = "'" + program_ + "' '" + fixture + "' '" + root_ + "' > '" + stdout_file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // value_or(1) makes a missing file fail the comparison instead of passing as empty.
    EXPECT_EQ(platform::file_size(stdout_file).value_or(1), 0u);
    // With PERF set only timing lines appear, on standard error.
    const std::string stderr_file = platform::join_path(root_, "stderr.txt");
    // Sets PERF to an empty value for this one command, so being set is enough to turn the timing
    // on.
    const std::string perf = "PERF= '" + program_ + "' '" + fixture + "' '" + root_ + "' > '" + stdout_file +
                             "' 2> '" + stderr_file + "'";
    EXPECT_EQ(std::system(perf.c_str()), 0);
    EXPECT_EQ(platform::file_size(stdout_file).value_or(1), 0u);
    auto err = platform::read_file(stderr_file);
    ASSERT_TRUE(err);
    const std::string text(err->begin(), err->end());
    EXPECT_NE(text.find("[perf] dwg-write total="), std::string::npos) << text;
    std::size_t at = 0;
    // Here `at` is the start of a line, whose first seven characters must be the prefix. After a
    // final newline it equals the text's size and the loop ends; a last line without one leaves
    // through the break.
    while (at < text.size()) {
        EXPECT_EQ(text.compare(at, 7, "[perf] "), 0) << text.substr(at, 80);
        at = text.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
}
#endif

}  // namespace
}  // namespace qel_dwg
