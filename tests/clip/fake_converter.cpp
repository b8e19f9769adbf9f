// A copy of this test program placed beside the helper as its converter.
// When the mode variable is set (the tests set it before they start the
// helper, which passes its environment on), the program does not run the
// tests: it notes its arguments in the output folder, acts as the mode says
// and exits before main.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <fstream>
#include <iterator>
#endif

#include <fmt/format.h>

#include "clip_convert.hpp"
#include "clip_support.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace {

std::vector<std::string> own_arguments() {
    std::vector<std::string> out;
#ifdef _WIN32
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 0; argv != nullptr && i < argc; ++i)
        out.push_back(platform::utf16_to_utf8(reinterpret_cast<const char16_t*>(argv[i])));
    if (argv != nullptr) LocalFree(argv);
#else
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = all.find('\0', at);
        out.push_back(all.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
#endif
    return out;
}

bool write(const std::string& folder, std::string_view name, const std::string& text) {
    return platform::write_file(platform::join_path(folder, name),
                                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
        .has_value();
}

// A line of the converter's log, which lies in the output folder here (the
// helper passes its temporary folder, where the converter keeps its log).
void log_line(const std::string& folder, const std::string& line) {
    (void)platform::append_file(platform::join_path(folder, qel_clip::converter_log_name), line + "\n");
}

constexpr std::string_view versions[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027"};

// Modes: "all" writes the five outputs; "some" writes r15 and r17 and leaves
// r16 empty as a failed write would; "stale" writes r15 to r18 and puts back
// an earlier copy's r19, old and unlogged, as a file that could not be
// deleted stays; "fail" writes nothing and exits 4; "hang" outlives every
// wait; "crash" ends as a crashed program. Every write is logged as the
// converter logs it.
int run_fake(const std::string& mode) {
    const auto args = own_arguments();
    if (args.size() < 3) return 2;
    const std::string& folder = args[2];
    std::string noted;
    for (std::size_t i = 1; i < args.size(); ++i) noted += args[i] + "\n";
    write(folder, clip_test::fake_args_file, noted);
    if (mode == "fail") return 4;
#ifdef _WIN32
    if (mode == "grab") {
        // Another program takes the clipboard while the helper holds it open.
        const bool opened = OpenClipboard(nullptr) != FALSE;
        const DWORD open_error = GetLastError();
        const bool emptied = opened && EmptyClipboard() != FALSE;
        const bool closed = opened && CloseClipboard() != FALSE;
        write(folder, "fake_grab.txt",
              fmt::format("open={} err={} empty={} close={}", opened, open_error, emptied, closed));
    }
#endif
    for (std::size_t i = 0; i < qel_clip::converter_outputs.size(); ++i) {
        const std::string_view name = qel_clip::converter_outputs[i];
        const std::string path = platform::join_path(folder, name);
        if (mode == "some" && name != "qel_r15.dwg" && name != "qel_r16.dwg" && name != "qel_r17.dwg") continue;
        if (mode == "stale" && name == "qel_r19.dwg") {
            write(folder, name, "earlier copy");
            std::error_code ec;
            std::filesystem::last_write_time(clip_test::fs_path(path),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ec);
            continue;
        }
        const std::string text = mode == "some" && name == "qel_r16.dwg" ? std::string() : "converted " + std::string(name);
        if (!write(folder, name, text) || text.empty()) {
            log_line(folder, fmt::format("write {} {} ERR IO error: cannot write", path, versions[i]));
            continue;
        }
        log_line(folder, fmt::format("wrote {} {} ({} bytes)", path, versions[i], text.size()));
    }
    if (mode == "hang") std::this_thread::sleep_for(std::chrono::seconds(30));
    if (mode == "crash") return static_cast<int>(0xC0000005u);
    return 0;
}

const bool fake_converter_ran = [] {
    const auto mode = platform::get_env(clip_test::fake_mode_variable);
    if (!mode || mode->empty()) return false;
    std::_Exit(run_fake(*mode));
}();

}  // namespace
