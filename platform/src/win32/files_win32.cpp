// Win32 side of the file and environment layer. Every call goes through the
// wide-character API so that paths with non-ASCII characters work.
#include <windows.h>

#include <chrono>

#include "platform/files.hpp"

namespace platform {
namespace {

std::wstring widen(std::string_view s) {
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view s) {
    if (s.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

IoError last_error(const std::string& what) {
    const DWORD e = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, e,
                   0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? narrow(text) : std::string("error ") + std::to_string(e);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return IoError{what + ": " + message, static_cast<int>(e)};
}

IoResult<void> write_all(HANDLE h, const std::uint8_t* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(h, data, chunk, &written, nullptr)) return std::unexpected(last_error(path));
        data += written;
        size -= written;
    }
    return {};
}

// FILETIME counts 100 ns from 1601-01-01; 11644473600 s lie between the
// epochs. The result wraps below zero for a time before 1970, as the
// clock's unsigned count does.
std::uint64_t unix_ms_of_file_time(std::uint64_t ticks) { return ticks / 10000 - 11644473600000ull; }

}  // namespace

IoResult<std::vector<std::uint8_t>> read_file(const std::string& path) {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error(path));
    std::vector<std::uint8_t> out;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0) out.reserve(static_cast<std::size_t>(size.QuadPart));
    std::uint8_t buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
            auto err = last_error(path);
            CloseHandle(h);
            return std::unexpected(err);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    CloseHandle(h);
    return out;
}

IoResult<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error(path));
    auto r = write_all(h, bytes.data(), bytes.size(), path);
    CloseHandle(h);
    return r;
}

IoResult<void> append_file(const std::string& path, std::string_view bytes) {
    HANDLE h = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error(path));
    auto r = write_all(h, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), path);
    CloseHandle(h);
    return r;
}

IoResult<std::uint64_t> file_size(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data))
        return std::unexpected(last_error(path));
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

IoResult<std::uint64_t> file_modified_ms(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data))
        return std::unexpected(last_error(path));
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // A write time before 1970 counts as 0, never as a time after now.
    return ticks / 10000 < 11644473600000ull ? 0 : unix_ms_of_file_time(ticks);
}

bool exists(const std::string& path) { return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool is_regular_file(const std::string& path) {
    const DWORD a = GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_DEVICE);
}

bool is_directory(const std::string& path) {
    const DWORD a = GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

IoResult<void> remove_file(const std::string& path) {
    if (!DeleteFileW(widen(path).c_str())) return std::unexpected(last_error(path));
    return {};
}

IoResult<void> create_directories(const std::string& path) {
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        const bool sep = i == path.size() || path[i] == '\\' || path[i] == '/';
        if (sep && !partial.empty() && partial.back() != ':' && !is_directory(partial)) {
            if (!CreateDirectoryW(widen(partial).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return std::unexpected(last_error(partial));
        }
        if (i < path.size()) partial += path[i];
    }
    return {};
}

std::string temp_folder() {
    // GetTempPath2W exists only on newer systems: look it up at run time.
    using TempPathFn = DWORD(WINAPI*)(DWORD, LPWSTR);
    TempPathFn fn = nullptr;
    if (HMODULE k = GetModuleHandleW(L"kernel32.dll"))
        fn = reinterpret_cast<TempPathFn>(reinterpret_cast<void*>(GetProcAddress(k, "GetTempPath2W")));
    if (!fn) fn = &GetTempPathW;
    wchar_t buf[MAX_PATH + 2] = {};
    const DWORD n = fn(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return std::string("C:\\Windows\\Temp\\");
    std::string out = narrow(std::wstring_view(buf, n));
    if (!out.empty() && out.back() != '\\') out += '\\';
    return out;
}

std::optional<std::string> get_env(const std::string& name) {
    const std::wstring wname = widen(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring buf(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
    buf.resize(got < n ? got : n - 1);
    return narrow(buf);
}

std::string executable_path() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::string();
        if (n < buf.size()) {
            buf.resize(n);
            return narrow(buf);
        }
        if (buf.size() > 32768) return std::string();
        buf.resize(buf.size() * 2);
    }
}

std::uint64_t unix_time_ms() {
    FILETIME ft{};
    GetSystemTimePreciseAsFileTime(&ft);
    return unix_ms_of_file_time((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

double monotonic_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
