// Entry point of qel-dwg: the arguments as UTF-8, the user's temporary
// folder, and the exit code of the run. Nothing is written to standard output.
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "converter.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace {

// The last guard of the process: a failure that escapes the run (memory
// exhausted before the run's own guard is set up, for instance) still ends
// with a log line and exit 3, never with an abort.
[[noreturn]] void end_after_failure(const std::exception* failure) {
    try {
        std::string line = "qel-dwg ERR unexpected failure";
        if (dynamic_cast<const std::bad_alloc*>(failure) != nullptr)
            line = "qel-dwg ERR out of memory";
        else if (failure != nullptr)
            line += std::string(": ") + failure->what();
        qel_dwg::append_log(platform::temp_folder(), line);
    } catch (...) {
    }
    std::exit(3);
}

// The library's calls, in a process that ends with the run.
qel_dwg::ConverterServices program_services() {
    qel_dwg::ConverterServices s = qel_dwg::default_services();
    s.process_ends_after_run = true;
    return s;
}

template <class Run>
[[noreturn]] void guarded(Run run) {
    platform::return_large_blocks_to_system();
    int code = 3;
    try {
        code = run();
    } catch (const std::exception& e) {
        end_after_failure(&e);
    } catch (...) {
        end_after_failure(nullptr);
    }
    std::exit(code);
}

}  // namespace

#ifdef _WIN32
namespace {
// An argument with an unpaired surrogate cannot be handled as text.
bool valid_utf16(const wchar_t* s) {
    for (; *s; ++s) {
        const auto u = static_cast<unsigned>(*s);
        if (u >= 0xD800 && u <= 0xDBFF) {
            const auto next = static_cast<unsigned>(s[1]);
            if (next < 0xDC00 || next > 0xDFFF) return false;
            ++s;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    guarded([&] {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) {
            // No mode runs on a damaged argument: the command line counts as unusable.
            if (!valid_utf16(argv[i])) return 2;
            const std::wstring w(argv[i]);
            args.push_back(platform::utf16_to_utf8(std::u16string(w.begin(), w.end())));
        }
        return qel_dwg::converter_main(args, platform::temp_folder(), program_services());
    });
}
#else
int main(int argc, char** argv) {
    guarded([&] {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        return qel_dwg::converter_main(args, platform::temp_folder(), program_services());
    });
}
#endif
