// A copy of this test program placed beside the helper as its converter.
// When the mode variable is set (the tests set it before they start the
// helper, which passes its environment on), the program does not run the
// tests: it notes its arguments in the output folder, acts as the mode says
// and exits before main.
#include <chrono>
#include <cstdlib>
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

void write(const std::string& folder, std::string_view name, const std::string& text) {
    (void)platform::write_file(platform::join_path(folder, name),
                               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int run_fake(const std::string& mode) {
    const auto args = own_arguments();
    if (args.size() < 3) return 2;
    const std::string& folder = args[2];
    std::string noted;
    for (std::size_t i = 1; i < args.size(); ++i) noted += args[i] + "\n";
    write(folder, clip_test::fake_args_file, noted);
    if (mode == "fail") return 4;
    for (const std::string_view name : qel_clip::converter_outputs) {
        if (mode == "some" && name != "qel_r15.dwg" && name != "qel_r16.dwg" && name != "qel_r17.dwg") continue;
        // In the "some" mode the second output is left empty, as a failed write would.
        write(folder, name, mode == "some" && name == "qel_r16.dwg" ? std::string() : "converted " + std::string(name));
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
