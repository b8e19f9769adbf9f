#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clipboard.hpp"

namespace qel_clip {

// What one run of the helper depends on outside the clipboard. The program
// takes `default_context()`; tests point the folders elsewhere and count the
// pauses instead of waiting them out.
struct ClipContext {
    std::string temp_folder;    // the user's temporary folder, with its trailing separator
    std::string helper_folder;  // the folder of the helper's executable; empty when unknown
    std::function<void(unsigned)> sleep_ms;
    std::function<std::uint64_t()> now_ms;  // milliseconds since 1970-01-01 UTC
    // The longest wait for the converter; past it the converter is ended.
    std::uint32_t converter_timeout_ms = 60000;
    // The largest text file that is converted; a larger one is refused with
    // exit 4 before the clipboard is touched.
    std::uint64_t max_text_bytes = platform::clip::max_conversion_bytes;
};

ClipContext default_context();

}  // namespace qel_clip
