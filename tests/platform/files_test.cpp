/*
 * Drives the platform file, path, clock and environment helpers against the real file system. The
 * two file tests share one folder under the temporary folder, and each works on its own file there
 * and removes it at the end. The folder itself stays behind, so create_directories has to succeed
 * on a folder that already exists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace {
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(Files, WriteAppendReadSizeRemove) {
    const std::string dir = platform::join_path(platform::temp_folder(), "tessark_files_test");
    ASSERT_TRUE(platform::create_directories(dir));
    ASSERT_TRUE(platform::is_directory(dir));
    const std::string path = platform::join_path(dir, "a.bin");
    ASSERT_TRUE(platform::write_file(path, bytes("hello")));
    ASSERT_TRUE(platform::append_file(path, " world"));
    auto content = platform::read_file(path);
    ASSERT_TRUE(content);
    EXPECT_EQ(std::string(content->begin(), content->end()), "hello world");
    // Five bytes from the write and six from the append.
    EXPECT_EQ(*platform::file_size(path), 11u);
    EXPECT_TRUE(platform::is_regular_file(path));
    EXPECT_FALSE(platform::is_regular_file(dir));
    ASSERT_TRUE(platform::write_file(path, bytes("x")));  // truncates
    EXPECT_EQ(*platform::file_size(path), 1u);
    ASSERT_TRUE(platform::remove_file(path));
    EXPECT_FALSE(platform::exists(path));
    // A missing file must come back as an error with a text, not as empty content.
    auto missing = platform::read_file(path);
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().text.empty());
}

TEST(Files, ModificationTime) {
    const std::string dir = platform::join_path(platform::temp_folder(), "tessark_files_test");
    ASSERT_TRUE(platform::create_directories(dir));
    const std::string path = platform::join_path(dir, "stamped.bin");
    const std::uint64_t before = platform::unix_time_ms();
    ASSERT_TRUE(platform::write_file(path, bytes("x")));
    const auto fresh = platform::file_modified_ms(path);
    ASSERT_TRUE(fresh);
    // File systems stamp with a coarser clock: allow it to lag a little.
    EXPECT_GE(*fresh + 50, before);
    EXPECT_LE(*fresh, platform::unix_time_ms() + 50);
    // A path built from char8_t text is read as UTF-8 on every platform; from plain char, Windows
    // would use its narrow code page.
    const std::u8string u8(path.begin(), path.end());
    std::filesystem::last_write_time(std::filesystem::path(u8),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    const auto old = platform::file_modified_ms(path);
    ASSERT_TRUE(old);
    // Two hours are 7,200,000 ms, so the two bounds allow 100 seconds either way.
    EXPECT_LT(*old + 7'100'000, before);
    EXPECT_GT(*old + 7'300'000, before);
    ASSERT_TRUE(platform::remove_file(path));
    EXPECT_FALSE(platform::file_modified_ms(path));
}

TEST(Files, PathsTempFolderAndEnvironment) {
    const std::string sep(1, platform::path_separator());
    // join_path adds a separator only where the folder does not already end with one.
    EXPECT_EQ(platform::join_path("a" + sep, "b"), "a" + sep + "b");
    EXPECT_EQ(platform::join_path("a", "b"), "a" + sep + "b");
    const std::string tmp = platform::temp_folder();
    ASSERT_FALSE(tmp.empty());
    EXPECT_EQ(tmp.back(), platform::path_separator());
    EXPECT_TRUE(platform::is_directory(tmp));
    EXPECT_FALSE(platform::get_env("TESSARK_SURELY_UNSET_VARIABLE").has_value());
    EXPECT_TRUE(platform::is_regular_file(platform::executable_path()));
    EXPECT_EQ(platform::executable_folder().back(), platform::path_separator());
    // This bound lies in September 2020; a clock that counted seconds would be about a thousand
    // times too small.
    EXPECT_GT(platform::unix_time_ms(), 1'600'000'000'000ull);
    const double t0 = platform::monotonic_ms();
    EXPECT_GE(platform::monotonic_ms(), t0);
}
