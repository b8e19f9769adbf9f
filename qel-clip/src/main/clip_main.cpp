#include "clip_main.hpp"

#include <algorithm>
#include <vector>

#include "clip_list.hpp"
#include "clip_mirror.hpp"
#include "clip_text.hpp"
#include "platform/encoding.hpp"

namespace qel_clip {

int clip_main(std::span<const std::string> arguments, const ClipContext& ctx) {
    if (arguments.size() < 2) return exit_no_argument;
    if (arguments[1] == "--list") {
        list_clipboard_formats(ctx);
        return exit_done;
    }
    const bool replace = std::find(arguments.begin(), arguments.end(), "--replace") != arguments.end();
    const int text = set_clipboard_text(arguments[1], replace, ctx);
    if (text != exit_done || replace) return text;
    return run_mirror(ctx);
}

#ifdef _WIN32
namespace {

bool has_unpaired_surrogate(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) return true;
    }
    return false;
}

}  // namespace

int clip_main_wide(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::u16string_view wide(reinterpret_cast<const char16_t*>(argv[i]));
        // A text-file name that is not valid Unicode cannot name the file.
        if (i == 1 && has_unpaired_surrogate(wide)) return exit_text_unreadable;
        arguments.push_back(platform::utf16_to_utf8(wide));
    }
    return clip_main(arguments, default_context());
}
#endif

}  // namespace qel_clip
