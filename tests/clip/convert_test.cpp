// Converter run, output lookup and repointing of the mirrored blocks.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_convert.hpp"
#include "clip_main.hpp"
#include "clip_mirror.hpp"
#include "clip_support.hpp"
#include "converter/damaged_records.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace clip_test {
namespace {

using qel_clip::mirror_targets;
using qel_clip::PathStyle;

std::u16string path_in(const Bytes& block) { return qel_clip::path_from_block(block); }

TEST(ClipPathArea, LengthsAndTerminators) {
    Bytes short_block = cad_block(std::u16string(u"C:\\a.dwg"), 0);
    short_block.pop_back();
    EXPECT_EQ(path_in(short_block), u"") << "519 bytes";
    EXPECT_EQ(path_in(cad_block(std::u16string(u"C:\\a.dwg"), 0)), u"C:\\a.dwg") << "exactly 520 bytes";
    EXPECT_EQ(path_in(cad_block(std::u16string(u""))), u"");
    const std::u16string full(260, u'x');
    EXPECT_EQ(path_in(cad_block(full)), full) << "260 units without a terminator";
}

TEST(ClipPathArea, RepointKeepsTheTailAndATerminator) {
    const Bytes source = cad_block(std::u16string(u"C:\\a long original path.dwg"));
    const auto copy = qel_clip::repoint_blob(source, u"C:\\t\\qel_r15.dwg");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), source.size());
    EXPECT_EQ(path_in(*copy), u"C:\\t\\qel_r15.dwg");
    EXPECT_TRUE(std::all_of(copy->begin() + 32, copy->begin() + 520, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(copy->begin() + 520, copy->end(), source.begin() + 520));

    const std::u16string fits(259, u'p');
    const auto longest = qel_clip::repoint_blob(source, fits);
    ASSERT_TRUE(longest);
    EXPECT_EQ(path_in(*longest), fits);
    EXPECT_EQ((*longest)[518], 0);
    EXPECT_EQ((*longest)[519], 0);
    EXPECT_FALSE(qel_clip::repoint_blob(source, std::u16string(260, u'p'))) << "a cut path would name another file";
    EXPECT_FALSE(qel_clip::repoint_blob(Bytes(519, 0), u"C:\\x"));
}

TEST(ClipStatus, ExitCodesAndFailures) {
    platform::ProcessOutcome o;
    o.state = platform::ProcessOutcome::State::exited;
    o.exit_code = 4;
    EXPECT_EQ(qel_clip::status_text(o, 60000), "exit code: 4");
    o.exit_code = 0xC0000005u;
    EXPECT_EQ(qel_clip::status_text(o, 60000), "exit code: 0xc0000005");
    o.exit_code = 0x80000000u;
    EXPECT_EQ(qel_clip::status_text(o, 60000), "exit code: 0x80000000");
    o.state = platform::ProcessOutcome::State::start_failed;
    o.error_text = "The system cannot find the file specified";
    EXPECT_EQ(qel_clip::status_text(o, 60000), o.error_text);
    o.state = platform::ProcessOutcome::State::timed_out;
    EXPECT_EQ(qel_clip::status_text(o, 60000), "no exit within 60000 ms; converter ended, outputs not used");
}

TEST(ClipSourcePath, OnlyPlainAbsoluteLocalPaths) {
    struct Case {
        const char* path;
        PathStyle style;
        bool ok;
    };
    const Case cases[] = {
        {"C:\\Users\\me\\AppData\\Local\\Temp\\a b.dwg", PathStyle::windows, true},
        {"d:/x/y.dwg", PathStyle::windows, true},
        {"\\\\server\\share\\a.dwg", PathStyle::windows, false},
        {"\\\\?\\C:\\a.dwg", PathStyle::windows, false},
        {"\\\\.\\pipe\\x", PathStyle::windows, false},
        {"\\a.dwg", PathStyle::windows, false},
        {"C:a.dwg", PathStyle::windows, false},
        {"a.dwg", PathStyle::windows, false},
        {"--check", PathStyle::windows, false},
        {"-C:\\a.dwg", PathStyle::windows, false},
        {"C:\\a.dwg:stream", PathStyle::windows, false},
        {"C:\\a\" --check \"b.dwg", PathStyle::windows, false},
        {"C:\\a.dwg\nC:\\b.dwg", PathStyle::windows, false},
        {"C:\\*.dwg", PathStyle::windows, false},
        {"/tmp/a b.dwg", PathStyle::posix, true},
        {"tmp/a.dwg", PathStyle::posix, false},
        {"--check", PathStyle::posix, false},
        {"/tmp/a\tb.dwg", PathStyle::posix, false},
        {"", PathStyle::posix, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!qel_clip::source_path_problem(c.path, c.style).has_value(), c.ok) << c.path;
    }
}

TEST(ClipQuoting, CommandLineForTheConverter) {
    struct Case {
        std::vector<std::string> args;
        std::string want;
    };
    const Case cases[] = {
        {{"C:\\t\\a.dwg", "C:\\t\\"}, R"("C:\q\qel-dwg.exe" C:\t\a.dwg C:\t\)"},
        {{"C:\\my temp\\a.dwg", "C:\\my temp\\"}, R"("C:\q\qel-dwg.exe" "C:\my temp\a.dwg" "C:\my temp\\")"},
        {{"", "a\tb"}, "\"C:\\q\\qel-dwg.exe\" \"\" \"a\tb\""},
        {{"a\"b", "c\\\"d"}, R"("C:\q\qel-dwg.exe" "a\"b" "c\\\"d")"},
        {{"x\\\\", "y z\\\\"}, R"("C:\q\qel-dwg.exe" x\\ "y z\\\\")"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::quote_command_line("C:\\q\\qel-dwg.exe", c.args), c.want);
#ifdef _WIN32
    // The system's own splitting gives the arguments back unchanged.
    const std::vector<std::string> tricky = {"C:\\my temp\\", "a\"b", "\\\\", "", " \\\" ", "--check", "\xC3\xBC \xE2\x82\xAC"};
    const std::string line = platform::quote_command_line("C:\\q\\qel-dwg.exe", tricky);
    const std::u16string wide = utf16_of(line);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(wide.c_str()), &argc);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(argc, static_cast<int>(tricky.size()) + 1);
    EXPECT_EQ(utf8_of(reinterpret_cast<const char16_t*>(argv[0])), "C:\\q\\qel-dwg.exe");
    for (std::size_t i = 0; i < tricky.size(); ++i)
        EXPECT_EQ(utf8_of(reinterpret_cast<const char16_t*>(argv[i + 1])), tricky[i]);
    LocalFree(argv);
#endif
}

class ClipConvert : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        dwg_ = write_file("cad temp \xC3\xA9.dwg", std::string_view("AC1032 stand-in drawing"));
    }
    Bytes source() const { return cad_block(dwg_); }
    std::vector<std::string> run_helper(std::string_view source_name = "AutoCAD.r22") {
        put(source_name, source());
        const std::string file = write_file("copy.txt", std::string_view("x"));
        const std::vector<std::string> args = {"qel-clip", file};
        EXPECT_EQ(qel_clip::clip_main(args, ctx_), 0);
        return log_lines();
    }
    std::string summary_repointed(const std::string& line) {
        const auto a = line.find("repointed=[");
        const auto b = line.find("] fails=");
        if (a == std::string::npos || b == std::string::npos) return "<none>";
        return line.substr(a + 11, b - a - 11);
    }
    std::string output_path(std::string_view name) { return platform::join_path(temp_, name); }
    std::string dwg_;
};

TEST_F(ClipConvert, AllOutputsRepointSevenTargets) {
    install_fake_converter("all");
    const auto lines = run_helper();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 0", dwg_));
    EXPECT_EQ(summary_repointed(lines[2]),
              "r15=qel_r15.dwg r16=qel_r16.dwg r17=qel_r17.dwg r18=qel_r18.dwg r19=qel_r19.dwg r20=qel_r19.dwg "
              "r21=qel_r19.dwg ");
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=7");
    const Bytes src = source();
    for (const auto target : mirror_targets) {
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        EXPECT_EQ(utf8_of(path_in(*block)), output_path(qel_clip::output_for_target(target))) << target;
        EXPECT_EQ(block->size(), src.size());
        EXPECT_TRUE(std::equal(block->begin() + 520, block->end(), src.begin() + 520)) << target;
    }
    EXPECT_EQ(get("AutoCAD.r22"), src) << "the CAD program's own block stays";
    // The converter saw exactly its two arguments, the folder with its
    // blank, non-ASCII letters and trailing separator intact.
    EXPECT_EQ(read_text(output_path(fake_args_file)), dwg_ + "\n" + temp_ + "\n");
}

TEST_F(ClipConvert, OnlyFinishedOutputsOfThisRunArePointedAt) {
    // Outputs of an earlier copy must not be taken for this run's.
    write_file("qel_r18.dwg", std::string_view("stale"));
    write_file("qel_r19.dwg", std::string_view("stale"));
    install_fake_converter("some");  // writes r15 and r17, leaves r16 empty
    const auto lines = run_helper("AutoCAD.r18");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(summary_repointed(lines[2]), "r15=qel_r15.dwg r17=qel_r17.dwg ");
    EXPECT_FALSE(platform::exists(output_path("qel_r19.dwg")));
    EXPECT_EQ(utf8_of(path_in(*get("AutoCAD.r15"))), output_path("qel_r15.dwg"));
    EXPECT_FALSE(get("AutoCAD.r16")) << "an empty output counts as missing";
    EXPECT_EQ(get("AutoCAD.r18"), source()) << "the source keeps the CAD program's block";
    EXPECT_FALSE(get("AutoCAD.r19")) << "no converted file, no block";
    EXPECT_FALSE(get("AutoCAD.r21"));
}

TEST_F(ClipConvert, OutputLeftFromAnEarlierCopyIsNotOffered) {
    // The converter could not replace r19 (another program holds the old
    // one) and did not log it; an earlier run's log line for it is no
    // evidence either.
    write_file("qel_dwg.log", fmt::format("wrote {} AC1027 (12 bytes)\n", output_path("qel_r19.dwg")));
    install_fake_converter("stale");
    const auto lines = run_helper();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(summary_repointed(lines[2]), "r15=qel_r15.dwg r16=qel_r16.dwg r17=qel_r17.dwg r18=qel_r18.dwg ");
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=4");
    EXPECT_TRUE(platform::exists(output_path("qel_r19.dwg")));
    for (const auto target : {"AutoCAD.r19", "AutoCAD.r20", "AutoCAD.r21"}) EXPECT_FALSE(get(target)) << target;
}

TEST(ClipOutputs, OnlyLoggedFilesOfThisRunCount) {
    using qel_clip::OutputEvidence;
    const std::uint64_t start = 1'700'000'000'000;
    struct Case {
        const char* what;
        OutputEvidence evidence;
        bool used;
    };
    const Case cases[] = {
        {"deleted before and logged", {true, start - 5000, true}, true},
        {"deleted before, time unknown, logged", {true, std::nullopt, true}, true},
        {"left over but rewritten during the run", {false, start + 1, true}, true},
        {"left over, written as the run began", {false, start, true}, true},
        {"left over and older than the run", {false, start - 1, true}, false},
        {"left over, time unknown", {false, std::nullopt, true}, false},
        {"new but not logged", {true, start + 10, false}, false},
        {"left over and not logged", {false, start - 3600000, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(qel_clip::output_of_this_run(c.evidence, start), c.used) << c.what;

    const std::string log =
        "read x ERR none\n"
        "wrote /t/a b/qel_r15.dwg AC1015 (123 bytes)\n"
        "write /t/a b/qel_r16.dwg AC1018 ERR IO error: denied\n"
        "wrote /t/a b/qel_r17.dwg.old AC1021 (5 bytes)\n"
        "wrote /t/a b/qel_r18.dwg AC1024 (9";
    EXPECT_TRUE(qel_clip::logged_as_written(log, "/t/a b/qel_r15.dwg"));
    EXPECT_FALSE(qel_clip::logged_as_written(log, "/t/a b/qel_r16.dwg")) << "a failed write";
    EXPECT_FALSE(qel_clip::logged_as_written(log, "/t/a b/qel_r17.dwg")) << "another file";
    EXPECT_FALSE(qel_clip::logged_as_written(log, "/t/a b/qel_r18.dwg")) << "a cut line";
    EXPECT_FALSE(qel_clip::logged_as_written(log, "/t/qel_r15.dwg"));
    EXPECT_FALSE(qel_clip::logged_as_written("", "/t/a b/qel_r15.dwg"));
}

// The converter's last line names what the run wrote.
TEST(ClipOutputs, SummaryLineNamesTheOutputsOfTheRun) {
    const std::string all = "qel_r15.dwg qel_r16.dwg qel_r17.dwg qel_r18.dwg qel_r19.dwg";
    const std::string drawing = "/t/cad [1]: x.dwg";
    struct Case {
        const char* what;
        std::string log;
        std::optional<std::vector<std::string_view>> names;
    };
    const std::vector<std::string_view> five(qel_clip::converter_outputs.begin(), qel_clip::converter_outputs.end());
    const Case cases[] = {
        {"all five", "wrote a\ndone " + drawing + ": wrote 5 of 5 [" + all + "]; 9 entities\n", five},
        {"two", "done " + drawing + ": wrote 2 of 5 [qel_r15.dwg qel_r18.dwg]; 0 entities\n",
         std::vector<std::string_view>{"qel_r15.dwg", "qel_r18.dwg"}},
        {"none", "done " + drawing + ": wrote 0 of 5 []; 0 entities\n", std::vector<std::string_view>{}},
        {"the last of two", "done " + drawing + ": wrote 5 of 5 [" + all + "]; x\ndone " + drawing +
                                ": wrote 1 of 5 [qel_r19.dwg]; x\n",
         std::vector<std::string_view>{"qel_r19.dwg"}},
        {"another drawing", "done /t/other.dwg: wrote 5 of 5 [" + all + "]; x\n", std::nullopt},
        {"no summary", "wrote /t/qel_r15.dwg AC1015 (5 bytes)\n", std::nullopt},
        {"a cut line", "done " + drawing + ": wrote 5 of 5 [" + all + "]; 9 entit", std::nullopt},
        {"count and names differ", "done " + drawing + ": wrote 3 of 5 [qel_r15.dwg]; x\n", std::nullopt},
        {"a name that is no output", "done " + drawing + ": wrote 1 of 5 [qel_r20.dwg]; x\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(qel_clip::summarised_outputs(c.log, drawing), c.names) << c.what;
}

TEST(ClipOutputs, TheRunsPartOfTheConverterLog) {
    EXPECT_EQ(qel_clip::run_part_of_log("", "a\nb\n"), "a\nb\n");
    EXPECT_EQ(qel_clip::run_part_of_log("old\n", "old\nnew\n"), "new\n") << "appended";
    EXPECT_EQ(qel_clip::run_part_of_log(std::string(70000, 'o'), "new\n"), "new\n") << "started afresh";
    const std::string grown = "run " + std::string(80000, 'n') + "\n";
    EXPECT_EQ(qel_clip::run_part_of_log(std::string(70000, 'o'), grown), grown) << "started afresh and grown past";
}

// A drawing whose read notes pass 64 KiB of the converter's log on top of
// an earlier run's lines: every output of this run is offered, under all
// seven names.
TEST_F(ClipConvert, DrawingWithMoreThan64KiBOfNotesGetsAllSevenNames) {
    const auto damaged = test_drawings::drawing_with_many_notes(TESSARK_FIXTURES_DIR);
    ASSERT_TRUE(damaged);
    dwg_ = write_file("cad temp many notes.dwg", *damaged);
    const std::string earlier = std::string(60000, 'x') + "\n";
    write_file("qel_dwg.log", std::string_view(earlier));
    install_real_converter();
    // The converter keeps its log in the temporary folder that its
    // environment names: the helper's, as in a real run.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        saved.emplace_back(name, platform::get_env(name));
        set_env(name, temp_);
    }
    const auto lines = run_helper();
    for (const auto& [name, value] : saved) {
        if (value)
            set_env(name, *value);
        else
            unset_env(name);
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 0", dwg_));
    EXPECT_EQ(summary_repointed(lines[2]),
              "r15=qel_r15.dwg r16=qel_r16.dwg r17=qel_r17.dwg r18=qel_r18.dwg r19=qel_r19.dwg r20=qel_r19.dwg "
              "r21=qel_r19.dwg ");
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=7");
    const std::string log = read_text(output_path("qel_dwg.log"));
    EXPECT_GT(log.size(), earlier.size() + 65536) << "the run's notes alone pass the limit";
    for (const auto target : mirror_targets) {
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        EXPECT_EQ(utf8_of(path_in(*block)), output_path(qel_clip::output_for_target(target))) << target;
    }
}

TEST_F(ClipConvert, FailingConverterRepointsNothing) {
    install_fake_converter("fail");
    const auto lines = run_helper();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 4", dwg_));
    EXPECT_EQ(summary_repointed(lines[2]), "");
    EXPECT_NE(lines[2].find(" set=0 "), std::string::npos) << lines[2];
    for (const auto target : mirror_targets) EXPECT_FALSE(get(target)) << target;
}

TEST_F(ClipConvert, HungConverterIsEndedAndItsOutputsUnused) {
    install_fake_converter("hang");
    ctx_.converter_timeout_ms = 1500;
    const auto lines = run_helper();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> no exit within 1500 ms; converter ended, outputs not used", dwg_));
    EXPECT_EQ(summary_repointed(lines[2]), "");
    EXPECT_FALSE(get("AutoCAD.r15"));
}

TEST_F(ClipConvert, UnstartableConverterReportsTheSystemError) {
    write_file("unused", std::string_view(""));
    // A file that is no program (and, on Linux, not executable).
    ASSERT_TRUE(platform::write_file(platform::join_path(helper_, qel_clip::converter_file_name),
                                     Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'e', 'x', 'e'}));
    const auto lines = run_helper();
    ASSERT_EQ(lines.size(), 4u);
    const std::string lead = fmt::format("qel-dwg {} -> ", dwg_);
    ASSERT_TRUE(lines[1].starts_with(lead)) << lines[1];
    const std::string status = lines[1].substr(lead.size());
    EXPECT_FALSE(status.empty());
    EXPECT_FALSE(status.starts_with("exit code")) << status;
    EXPECT_EQ(summary_repointed(lines[2]), "");
}

TEST_F(ClipConvert, PathsFromTheBlockThatAreNotRunAreLogged) {
    install_fake_converter("all");
#ifdef _WIN32
    const std::string relative = "cad.dwg";
    const std::string unc = "\\\\server\\share\\a.dwg";
#else
    const std::string relative = "cad.dwg";
    const std::string unc = "//server/share/a.dwg";
#endif
    const std::vector<std::string> paths = {relative, "--check", temp_ + "missing.dwg", temp_, dwg_ + "\n" + dwg_, unc};
    for (const std::string& path : paths) {
        clear_clipboard();
        (void)platform::remove_file(temp_ + "qel_clip.log");
        put("AutoCAD.r22", cad_block(path));
        const std::string file = write_file("copy.txt", std::string_view("x"));
        const std::vector<std::string> args = {"qel-clip", file};
        EXPECT_EQ(qel_clip::clip_main(args, ctx_), 0);
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 4u) << path;
        EXPECT_TRUE(lines[1].starts_with("temp DWG path rejected (")) << lines[1];
        EXPECT_TRUE(lines[1].ends_with("; keeping original temp DWG")) << lines[1];
        EXPECT_EQ(lines[1].find('\n'), std::string::npos);
        EXPECT_EQ(summary_repointed(lines[2]), "");
        EXPECT_FALSE(platform::exists(output_path(fake_args_file))) << "the converter ran for " << path;
        EXPECT_FALSE(get("AutoCAD.r15"));
    }
}

TEST_F(ClipConvert, BlocksWithoutAPathRunNothing) {
    install_fake_converter("all");
    Bytes short_block = source();
    short_block.resize(519);
    for (const Bytes& block : {short_block, cad_block(std::u16string(u""))}) {
        clear_clipboard();
        (void)platform::remove_file(temp_ + "qel_clip.log");
        put("AutoCAD.r22", block);
        const std::string file = write_file("copy.txt", std::string_view("x"));
        const std::vector<std::string> args = {"qel-clip", file};
        EXPECT_EQ(qel_clip::clip_main(args, ctx_), 0);
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(lines[1].find("set=0 ole+0 ") != std::string::npos) << lines[1];
        EXPECT_FALSE(get("AutoCAD.r15"));
        EXPECT_EQ(summary_repointed(lines[1]), "");
        EXPECT_FALSE(platform::exists(output_path(fake_args_file)));
    }
}

TEST_F(ClipConvert, NextExistingOutputSkipsMissingAndEmptyFiles) {
    write_file("qel_r16.dwg", std::string_view(""));
    write_file("qel_r17.dwg", std::string_view("x"));
    write_file("qel_r19.dwg", std::string_view("y"));
    ASSERT_TRUE(platform::create_directories(output_path("qel_r18.dwg")));
    std::span<const std::string_view> all(qel_clip::converter_outputs);
    EXPECT_EQ(qel_clip::next_existing_output(all, temp_), std::optional<std::size_t>(2));
    EXPECT_EQ(qel_clip::next_existing_output(all.subspan(3), temp_), std::optional<std::size_t>(1));
    EXPECT_EQ(qel_clip::next_existing_output(all.subspan(5), temp_), std::nullopt);
    EXPECT_EQ(qel_clip::next_existing_output(all.subspan(0, 2), temp_), std::nullopt);
}

#ifndef _WIN32
TEST_F(ClipConvert, TooLongOutputPathSkipsTheTarget) {
    const std::string deep = temp_ + std::string(200, 'd') + "/" + std::string(60, 'e') + "/";
    ASSERT_TRUE(platform::create_directories(deep));
    ctx_.temp_folder = deep;
    install_fake_converter("all");
    const auto lines = run_helper();
    const std::string log = read_text(deep + "qel_clip.log");
    EXPECT_NE(log.find(fmt::format("repoint AutoCAD.r15 skipped: path of {} units does not fit 259",
                                   utf16_of(deep).size() + 11)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("repointed=[] "), std::string::npos) << log;
    EXPECT_FALSE(get("AutoCAD.r15"));
}
#endif

}  // namespace
}  // namespace clip_test
