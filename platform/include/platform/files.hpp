#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Paths are UTF-8 inside the programs. On Windows every call goes through the
// wide-character API, so non-ASCII folders and file names work.

// A platform failure: the system's own text (and its error number).
struct IoError {
    std::string text;
    int code = 0;
};

template <typename T>
using IoResult = std::expected<T, IoError>;

IoResult<std::vector<std::uint8_t>> read_file(const std::string& path);
IoResult<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes);  // create or truncate
IoResult<void> append_file(const std::string& path, std::string_view bytes);             // create if missing
IoResult<std::uint64_t> file_size(const std::string& path);
// The time of the file's last write, in milliseconds since 1970-01-01 UTC.
IoResult<std::uint64_t> file_modified_ms(const std::string& path);
bool exists(const std::string& path);
bool is_regular_file(const std::string& path);
bool is_directory(const std::string& path);
IoResult<void> remove_file(const std::string& path);
IoResult<void> create_directories(const std::string& path);

// Joins a folder and a name with the platform's separator; a folder that
// already ends in a separator gets none added.
std::string join_path(std::string_view folder, std::string_view name);
char path_separator();

// The user's temporary folder with its trailing separator: on Windows
// GetTempPath2W where the system has it (looked up at run time), else
// GetTempPathW; elsewhere TMPDIR, else /tmp.
std::string temp_folder();

// An environment variable; none when it is not set (an empty value is set).
std::optional<std::string> get_env(const std::string& name);

// The full path of the running program's executable, and its folder.
std::string executable_path();
std::string executable_folder();

// Milliseconds since 1970-01-01 UTC, from the precise system clock.
std::uint64_t unix_time_ms();
// A monotonic clock in milliseconds, for timing lines.
double monotonic_ms();

}  // namespace platform
