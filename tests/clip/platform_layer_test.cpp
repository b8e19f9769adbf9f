// The clipboard and process layer: the stand-in must answer as the Win32
// calls do, and a child's outcome must come back in its four forms; a child
// that runs out of time is ended with every process it started.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "clip_clipboard.hpp"
#include "clip_support.hpp"
#include "platform/process.hpp"

namespace clip_test {
namespace {

namespace clip = platform::clip;

#ifndef _WIN32
namespace standin = clip::standin;

class ClipStandin : public ClipTest {};

TEST_F(ClipStandin, RegistrationAndNames) {
    const FormatId a = register_name("AutoCAD.r22");
    EXPECT_EQ(a, 0xC000u);
    EXPECT_EQ(register_name("AUTOCAD.R22"), a) << "names are compared ignoring case";
    EXPECT_EQ(qel_clip::format_name(a), "AutoCAD.r22") << "the first spelling is kept";
    EXPECT_EQ(register_name("Other"), 0xC001u);
    EXPECT_EQ(register_name(""), 0u);
    EXPECT_EQ(clip::get_last_error(), clip::error_invalid_parameter);
    EXPECT_FALSE(qel_clip::format_name(clip::cf_unicodetext)) << "predefined formats have no name";
    EXPECT_FALSE(qel_clip::format_name(0xC0FF)) << "an id never registered";
    const FormatId long_id = register_name(std::string(300, 'n'));
    EXPECT_EQ(qel_clip::format_name(long_id), std::string(255, 'n')) << "a 256-unit buffer holds 255 units";
}

TEST_F(ClipStandin, PlacementOrderAndReplacement) {
    const FormatId a = put("A", Bytes{1});
    const FormatId b = put("B", Bytes{2});
    put_id(clip::cf_unicodetext, Bytes{0, 0});
    put("A", Bytes{3, 3});
    EXPECT_EQ(formats(), (std::vector<FormatId>{a, b, clip::cf_unicodetext}));
    EXPECT_EQ(get("A"), (Bytes{3, 3}));
    EXPECT_EQ(clip::enum_clipboard_formats(0), 0u) << "not open";
    EXPECT_EQ(clip::get_last_error(), clip::error_clipboard_not_open);
    EXPECT_EQ(clip::get_clipboard_data(a), nullptr);
    EXPECT_EQ(clip::set_clipboard_data(a, nullptr), nullptr);
    EXPECT_EQ(clip::get_last_error(), clip::error_clipboard_not_open);
}

TEST_F(ClipStandin, ForeignHolderAndBlocks) {
    standin::set_foreign_holder(true);
    EXPECT_FALSE(clip::open_clipboard());
    EXPECT_EQ(clip::get_last_error(), clip::error_access_denied);
    standin::set_foreign_holder(false);

    clip::MemHandle empty = clip::global_alloc_moveable(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(clip::global_size(empty), 0u);
    EXPECT_EQ(clip::global_lock(empty), nullptr) << "a 0-byte block cannot be locked";
    EXPECT_EQ(clip::get_last_error(), clip::error_discarded);
    clip::global_free(empty);
    EXPECT_EQ(clip::global_size(empty), 0u);
    EXPECT_EQ(clip::get_last_error(), clip::error_invalid_handle) << "a freed block is gone";

    clip::MemHandle b = clip::global_alloc_moveable(4);
    ASSERT_NE(clip::global_lock(b), nullptr);
    ASSERT_NE(clip::global_lock(b), nullptr);
    EXPECT_TRUE(clip::global_unlock(b)) << "still locked once";
    EXPECT_FALSE(clip::global_unlock(b));
    EXPECT_FALSE(clip::global_unlock(b));
    EXPECT_EQ(clip::get_last_error(), clip::error_not_locked);
    clip::global_free(b);
}
#endif

#ifndef _WIN32
// Whether the process is gone (or ended and waiting to be reaped) within 5 s.
bool process_ends(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (std::getline(stat, line)) {
            const auto close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
#endif

TEST(ClipProcess, OutcomesOfAChild) {
#ifdef _WIN32
    const std::string missing = "C:\\no such folder\\qel-dwg.exe";
#else
    const std::string missing = "/no such folder/qel-dwg";
    const std::vector<std::string> exit3 = {"-c", "exit 3"};
    const auto three = platform::run_process("/bin/sh", exit3, 10000);
    EXPECT_EQ(three.state, platform::ProcessOutcome::State::exited);
    EXPECT_EQ(three.exit_code, 3u);
    // A child that has started one of its own when the time runs out: both
    // are ended, so that nothing is left holding this program's output open.
    const std::filesystem::path pid_file =
        std::filesystem::temp_directory_path() / ("tessark_clip_grandchild_" + std::to_string(getpid()));
    std::filesystem::remove(pid_file);
    const std::vector<std::string> slow = {"-c", "sleep 20 & echo $! > '" + pid_file.string() + "'; wait"};
    const auto started = std::chrono::steady_clock::now();
    const auto ended = platform::run_process("/bin/sh", slow, 500);
    EXPECT_EQ(ended.state, platform::ProcessOutcome::State::timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    std::ifstream pid_in(pid_file);
    long grandchild = 0;
    ASSERT_TRUE(pid_in >> grandchild) << "the child did not start its own: " << pid_file;
    pid_in.close();
    std::filesystem::remove(pid_file);
    EXPECT_TRUE(process_ends(static_cast<pid_t>(grandchild))) << "the child's child " << grandchild << " still runs";
#endif
    const std::vector<std::string> none;
    const auto failed = platform::run_process(missing, none, 10000);
    EXPECT_EQ(failed.state, platform::ProcessOutcome::State::start_failed);
    EXPECT_NE(failed.error, 0u);
    EXPECT_FALSE(failed.error_text.empty());
}

}  // namespace
}  // namespace clip_test
