#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/encoding.hpp"
#include "platform/files.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The variable that the temporary-folder lookup reads first.
#ifdef _WIN32
constexpr const char* kTempVariable = "TMP";
#else
constexpr const char* kTempVariable = "TMPDIR";
#endif

void set_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    const std::u16string wname = platform::utf8_to_utf16(name);
    const std::u16string wvalue = value ? platform::utf8_to_utf16(*value) : u"";
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(wname.c_str()),
                            value ? reinterpret_cast<const wchar_t*>(wvalue.c_str()) : nullptr);
#else
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

}  // namespace

// A folder and a file with Chinese, accented and Cyrillic characters in their
// names: UTF-8 paths must reach the system unchanged (on Windows through the
// wide-character calls).
TEST(NonAsciiPaths, FolderAndFileRoundTrip) {
    const std::string dir = platform::join_path(platform::temp_folder(), "张三_Ünïcødé");
    ASSERT_TRUE(platform::create_directories(dir));
    ASSERT_TRUE(platform::is_directory(dir));
    const std::string path = platform::join_path(dir, "чертёж_図面.dwg");
    ASSERT_TRUE(platform::write_file(path, bytes("AC1032")));
    ASSERT_TRUE(platform::append_file(path, "+"));
    EXPECT_TRUE(platform::exists(path));
    EXPECT_TRUE(platform::is_regular_file(path));
    EXPECT_EQ(platform::file_size(path).value_or(0), 7u);
    const auto content = platform::read_file(path);
    ASSERT_TRUE(content);
    EXPECT_EQ(std::string(content->begin(), content->end()), "AC1032+");
    ASSERT_TRUE(platform::remove_file(path));
    EXPECT_FALSE(platform::exists(path));
}

// A user whose temporary folder has a non-ASCII name (for example
// C:\Users\张三\AppData\Local\Temp\): the lookup returns it intact and files
// in it work.
TEST(NonAsciiPaths, TemporaryFolderWithNonAsciiName) {
    const std::string original_base = platform::temp_folder();
    const std::string user_temp = platform::join_path(original_base, "张三");
    ASSERT_TRUE(platform::create_directories(user_temp));
    const std::optional<std::string> saved = platform::get_env(kTempVariable);
    set_env(kTempVariable, user_temp);
    const std::string temp = platform::temp_folder();
    set_env(kTempVariable, saved);

    EXPECT_EQ(temp, user_temp + platform::path_separator());
    const std::string log = platform::join_path(temp, "qel_dwg.log");
    ASSERT_TRUE(platform::write_file(log, bytes("line\n")));
    const auto content = platform::read_file(log);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), 5u);
    ASSERT_TRUE(platform::remove_file(log));
    EXPECT_FALSE(platform::exists(log));
    EXPECT_EQ(platform::temp_folder(), original_base);
}
