// The built qel-clip program, run as its own process against the system
// clipboard with a converter beside it. This program plays the CAD program:
// it puts the blocks up, starts the helper and reads the clipboard back.
// Windows only: the Linux build's clipboard lives inside each process.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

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
    void install_real_converter() {
        const std::string built = platform::join_path(platform::executable_folder(), "..\\qel-dwg\\qel-dwg.exe");
        ASSERT_TRUE(platform::is_regular_file(built)) << "build qel-dwg first: " << built;
        std::error_code ec;
        std::filesystem::copy_file(fs_path(built), fs_path(helper_ + "qel-dwg.exe"), ec);
        ASSERT_FALSE(ec) << ec.message();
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

TEST_F(ClipProgram, FailingConverterOffersNoMirror) {
    install_fake_converter("fail");
    put_cad_blocks();
    const auto outcome = run({text_});
    EXPECT_EQ(outcome.exit_code, 0u);
    for (const auto target : mirror_targets) EXPECT_FALSE(get(target)) << target;
    EXPECT_EQ(get("Ole Private Data"), ole_) << "no entry is added";
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 4", dwg_));
    EXPECT_NE(lines[2].find(" repointed=[] "), std::string::npos) << lines[2];
}

TEST_F(ClipProgram, RealConverterOutputsAreNamed) {
    install_real_converter();
    put_cad_blocks();
    const auto outcome = run({text_});
    EXPECT_EQ(outcome.exit_code, 0u);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string lead = fmt::format("qel-dwg {} -> exit code: ", dwg_);
    ASSERT_TRUE(lines[1].starts_with(lead)) << lines[1];
    // The fixture is a drawing that the converter reads.
    ASSERT_EQ(lines[1].substr(lead.size()), "0") << lines[1];
    // Every target whose output the converter finished names it; the others
    // are not offered. A successful run wrote at least one.
    int repointed = 0;
    for (const auto target : mirror_targets) {
        const auto block = get(target);
        const std::string output = temp_ + std::string(qel_clip::output_for_target(target));
        const auto size = platform::file_size(output);
        if (size && *size > 0) {
            ASSERT_TRUE(block) << target;
            EXPECT_EQ(utf8_of(qel_clip::path_from_block(*block)), output) << target;
            ++repointed;
        } else {
            EXPECT_FALSE(block) << target << " has no converted file";
        }
    }
    EXPECT_GE(repointed, 1) << "the converter reported success";
    EXPECT_NE(lines[2].find(fmt::format(" set={} ", repointed)), std::string::npos) << lines[2];
}

TEST_F(ClipProgram, LockedStaleOutputDeviceEntryAndUtf16Text) {
    install_real_converter();
    // An earlier copy's r16 that another program holds open: neither the
    // helper nor the converter can delete or replace it.
    const std::string stale = write_file("qel_r16.dwg", std::string_view("earlier copy"));
    std::filesystem::last_write_time(fs_path(stale), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const std::u16string stale_wide = utf16_of(stale);
    HANDLE holder = CreateFileW(reinterpret_cast<const wchar_t*>(stale_wide.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The CAD program's list with target devices for two entries, one of
    // them the source's.
    source_ = cad_block(dwg_, 200);
    const FormatId src = put("AutoCAD.r22", source_);
    const DeviceBlock d = device_block(register_name("Embed Source"), src, register_name("Object Descriptor"));
    put("Ole Private Data", d.bytes);
    // The text in UTF-16 with its byte-order mark.
    const std::u16string words = u"Stra\u00DFe 12 \u20AC\r\n\U0001F600";
    Bytes utf16 = {0xFF, 0xFE};
    for (const char16_t u : words) {
        utf16.push_back(static_cast<std::uint8_t>(u & 0xFF));
        utf16.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    const std::string text = write_file("copy utf16.txt", utf16);

    const auto outcome = run({text});
    CloseHandle(holder);
    ASSERT_EQ(outcome.state, platform::ProcessOutcome::State::exited) << outcome.error_text;
    EXPECT_EQ(outcome.exit_code, 0u);
    EXPECT_EQ(unicode_text(), words);

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], fmt::format("text set ok chars={} replace=false", words.size() + 1));
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 0", dwg_));
    EXPECT_TRUE(lines[2].starts_with(fmt::format(
        "mirror src=AutoCAD.r22 bytes={} set=6 ole+6 repointed=[r15=qel_r15.dwg r17=qel_r17.dwg r18=qel_r18.dwg "
        "r19=qel_r19.dwg r20=qel_r19.dwg r21=qel_r19.dwg ] fails=[] ",
        source_.size())))
        << lines[2];
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=6");

    EXPECT_FALSE(get("AutoCAD.r16")) << "the earlier copy's drawing is not offered";
    EXPECT_EQ(read_text(stale), "earlier copy");
    for (const auto target : mirror_targets) {
        if (target == "AutoCAD.r16") continue;
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        EXPECT_EQ(utf8_of(qel_clip::path_from_block(*block)), temp_ + std::string(qel_clip::output_for_target(target)));
    }

    // Six entries more; every device offset still names its record.
    const auto ole = get("Ole Private Data");
    ASSERT_TRUE(ole);
    const std::size_t shift = 6 * 48;
    ASSERT_GE(ole->size(), d.total + shift);
    EXPECT_EQ(qel_clip::read_u32_le(*ole, 4), d.total + shift);
    EXPECT_EQ(qel_clip::read_u32_le(*ole, 12), 9u);
    const auto record = [&](std::size_t entry, std::size_t n) {
        const std::uint64_t offset = qel_clip::read_u64_le(*ole, 24 + 48 * entry + 8);
        if (offset + n > ole->size()) return Bytes{};
        return Bytes(ole->begin() + static_cast<std::ptrdiff_t>(offset),
                     ole->begin() + static_cast<std::ptrdiff_t>(offset + n));
    };
    EXPECT_EQ(record(0, d.record_a.size()), d.record_a);
    EXPECT_EQ(record(1, d.record_b.size()), d.record_b);
    EXPECT_EQ(qel_clip::read_u64_le(*ole, 24 + 96 + 8), 0u);
    for (std::size_t e = 3; e < 9; ++e) EXPECT_EQ(record(e, d.record_b.size()), d.record_b) << "copy " << e;
}

TEST_F(ClipProgram, ClipboardTakenDuringTheRunIsLoggedAsItIs) {
    // The converter stand-in opens and empties the clipboard while the
    // helper holds it open, which the system allows here: the helper's
    // later blocks are refused and so is its close, and the log says so.
    install_fake_converter("grab");
    put_cad_blocks();
    const auto outcome = run({text_});
    EXPECT_EQ(outcome.exit_code, 0u);
    ASSERT_EQ(read_text(temp_ + "fake_grab.txt"), "open=true err=0 empty=true close=true");
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[2].starts_with(fmt::format(
        "mirror src=AutoCAD.r22 bytes={} set=0 ole+0 repointed=[] fails=[AutoCAD.r15:1418 AutoCAD.r16:1418 "
        "AutoCAD.r17:1418 AutoCAD.r18:1418 AutoCAD.r19:1418 AutoCAD.r20:1418 AutoCAD.r21:1418 ] ",
        source_.size())))
        << lines[2];
    EXPECT_EQ(lines[3], "mirror close FAIL err=1418: 0 of 0 blocks still on the clipboard");
    EXPECT_EQ(lines[4], "mirror done attempt=0 count=0");
    EXPECT_FALSE(get("AutoCAD.r15"));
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
