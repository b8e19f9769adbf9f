// The built qel-clip program, run as its own process against the system
// clipboard with a converter beside it. This program plays the CAD program:
// it puts the blocks up, starts the helper and reads the clipboard back.
// Windows only: the Linux build's clipboard lives inside each process.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <fmt/format.h>

#include "clip_convert.hpp"
#include "clip_mirror.hpp"
#include "clip_support.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace clip_test {
namespace {

namespace clip = platform::clip;
using qel_clip::mirror_targets;

std::optional<std::string> saved_env(const char* name) { return platform::get_env(name); }

class ClipProgram : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        // The helper finds its temporary folder through TMP and TEMP.
        old_tmp_ = saved_env("TMP");
        old_temp_ = saved_env("TEMP");
        const std::string folder = temp_.substr(0, temp_.size() - 1);
        set_env("TMP", folder);
        set_env("TEMP", folder);
        const std::string built = platform::join_path(platform::executable_folder(), "..\\qel-clip\\qel-clip.exe");
        ASSERT_TRUE(platform::is_regular_file(built)) << "build qel-clip first: " << built;
        helper_exe_ = platform::join_path(helper_, "qel-clip.exe");
        std::error_code ec;
        std::filesystem::copy_file(fs_path(built), fs_path(helper_exe_), ec);
        ASSERT_FALSE(ec) << ec.message();
        const std::string fixture = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1018_example.dwg";
        ASSERT_TRUE(platform::is_regular_file(fixture)) << fixture;
        dwg_ = temp_ + "acad temp \xC3\xA9 1.dwg";
        std::filesystem::copy_file(fs_path(fixture), fs_path(dwg_), ec);
        ASSERT_FALSE(ec) << ec.message();
        text_ = write_file("copy \xC3\xBC.txt", std::string_view("Stra\xC3\x9F" "e 12"));
    }
    void TearDown() override {
        if (old_tmp_) set_env("TMP", *old_tmp_); else unset_env("TMP");
        if (old_temp_) set_env("TEMP", *old_temp_); else unset_env("TEMP");
        ClipTest::TearDown();
    }
    platform::ProcessOutcome run(const std::vector<std::string>& args) {
        return platform::run_process(helper_exe_, args, 120000);
    }
    void put_cad_blocks() {
        source_ = cad_block(dwg_, 200);
        const FormatId src = put("AutoCAD.r22", source_);
        ole_ = ole_block({register_name("Embed Source"), src}, {0xEE, 0xEE});
        put("Ole Private Data", ole_);
    }
    std::u16string unicode_text() {
        const auto t = get_id(clip::cf_unicodetext);
        if (!t || t->size() < 2) return u"<none>";
        return std::u16string(reinterpret_cast<const char16_t*>(t->data()), t->size() / 2 - 1);
    }

    std::optional<std::string> old_tmp_, old_temp_;
    std::string helper_exe_, dwg_, text_;
    Bytes source_, ole_;
};

TEST_F(ClipProgram, CopyWithAFakeConverter) {
    install_fake_converter("all");
    put_cad_blocks();
    const auto outcome = run({text_});
    ASSERT_EQ(outcome.state, platform::ProcessOutcome::State::exited) << outcome.error_text;
    EXPECT_EQ(outcome.exit_code, 0u);

    EXPECT_EQ(unicode_text(), u"Stra\u00DFe 12");
    for (const auto target : mirror_targets) {
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        EXPECT_EQ(utf8_of(qel_clip::path_from_block(*block)), temp_ + std::string(qel_clip::output_for_target(target)))
            << target;
        EXPECT_TRUE(std::equal(block->begin() + 520, block->end(), source_.begin() + 520));
    }
    const auto ole = get("Ole Private Data");
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->size(), ole_.size() + 7 * 48);
    EXPECT_EQ(qel_clip::read_u32_le(*ole, 4), ole->size());
    EXPECT_EQ(qel_clip::read_u32_le(*ole, 12), 9u);
    EXPECT_EQ(qel_clip::read_u32_le(*ole, 24 + 2 * 48), register_name("AutoCAD.r15") & 0xFFFF);

    EXPECT_EQ(read_text(temp_ + std::string(fake_args_file)), dwg_ + "\n" + temp_ + "\n");
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "text set ok chars=10 replace=false");
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 0", dwg_));
    EXPECT_TRUE(lines[2].starts_with(fmt::format(
        "mirror src=AutoCAD.r22 bytes={} set=7 ole+7 repointed=[r15=qel_r15.dwg r16=qel_r16.dwg r17=qel_r17.dwg "
        "r18=qel_r18.dwg r19=qel_r19.dwg r20=qel_r19.dwg r21=qel_r19.dwg ] fails=[] formats=[AutoCAD.r22 Ole Private "
        "Data #13 ",
        source_.size())))
        << lines[2];
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=7");
}

TEST_F(ClipProgram, FailingConverterLeavesTheMirror) {
    install_fake_converter("fail");
    put_cad_blocks();
    const auto outcome = run({text_});
    EXPECT_EQ(outcome.exit_code, 0u);
    for (const auto target : mirror_targets) EXPECT_EQ(get(target), source_) << target;
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 4", dwg_));
    EXPECT_NE(lines[2].find(" repointed=[] "), std::string::npos) << lines[2];
}

TEST_F(ClipProgram, RealConverterOutputsAreNamed) {
    const std::string built = platform::join_path(platform::executable_folder(), "..\\qel-dwg\\qel-dwg.exe");
    ASSERT_TRUE(platform::is_regular_file(built)) << "build qel-dwg first: " << built;
    std::error_code ec;
    std::filesystem::copy_file(fs_path(built), fs_path(helper_ + "qel-dwg.exe"), ec);
    ASSERT_FALSE(ec) << ec.message();
    put_cad_blocks();
    const auto outcome = run({text_});
    EXPECT_EQ(outcome.exit_code, 0u);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string lead = fmt::format("qel-dwg {} -> exit code: ", dwg_);
    ASSERT_TRUE(lines[1].starts_with(lead)) << lines[1];
    const std::string code = lines[1].substr(lead.size());
    // Every target whose output the converter finished names it; the others
    // keep the CAD program's path. A successful run wrote at least one.
    int repointed = 0;
    for (const auto target : mirror_targets) {
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        const std::string output = temp_ + std::string(qel_clip::output_for_target(target));
        const auto size = platform::file_size(output);
        const std::string named = utf8_of(qel_clip::path_from_block(*block));
        if (size && *size > 0) {
            EXPECT_EQ(named, output) << target;
            ++repointed;
        } else {
            EXPECT_EQ(named, dwg_) << target;
        }
    }
    if (code == "0") {
        EXPECT_GE(repointed, 1) << "the converter reported success";
    }
    if (code == "4") {
        EXPECT_EQ(repointed, 0);
    }
}

TEST_F(ClipProgram, ReplaceAndListModes) {
    put_cad_blocks();
    auto outcome = run({"--list"});
    EXPECT_EQ(outcome.exit_code, 0u);
    const std::string list = read_text(temp_ + "qel_clip_list.txt");
    EXPECT_TRUE(list.starts_with(fmt::format("{}\tAutoCAD.r22\t{}\n", register_name("AutoCAD.r22"), source_.size())))
        << list;
    EXPECT_NE(list.find(fmt::format("\tOle Private Data\t{}\n", ole_.size())), std::string::npos) << list;
    EXPECT_EQ(platform::read_file(temp_ + "qel_clip_AutoCAD.r22.bin").value_or(Bytes{}), source_);
    EXPECT_EQ(platform::read_file(temp_ + "qel_clip_Ole_Private_Data.bin").value_or(Bytes{}), ole_);
    EXPECT_FALSE(platform::exists(temp_ + "qel_clip.log"));

    outcome = run({text_, "--replace"});
    EXPECT_EQ(outcome.exit_code, 0u);
    EXPECT_EQ(unicode_text(), u"Stra\u00DFe 12");
    EXPECT_FALSE(get("AutoCAD.r22"));
    EXPECT_FALSE(get("AutoCAD.r15"));
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set ok chars=10 replace=true"});

    EXPECT_EQ(run({}).exit_code, 2u);
    EXPECT_EQ(run({temp_ + "missing.txt"}).exit_code, 3u);
}

}  // namespace
}  // namespace clip_test
#endif
