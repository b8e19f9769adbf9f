#include "clip_text.hpp"

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_log.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace qel_clip {

namespace clip = platform::clip;

std::u16string decode_text(std::span<const std::uint8_t> bytes) {
    clip::CodePage code_page = clip::CodePage::utf8;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes = bytes.subspan(3);
    } else if (!platform::is_valid_utf8(bytes)) {
        code_page = clip::CodePage::ansi;
    }
    std::u16string units = bytes.empty() ? std::u16string() : clip::multi_byte_to_wide(code_page, bytes);
    units.push_back(u'\0');
    return units;
}

int set_clipboard_text(const std::string& path, bool replace, const ClipContext& ctx) {
    const auto bytes = platform::read_file(path);
    if (!bytes) return exit_text_unreadable;
    const std::u16string units = decode_text(*bytes);

    if (!open_clipboard_retry(ctx).ok) return exit_text_not_set;
    if (replace && !clip::empty_clipboard()) {
        clip::close_clipboard();
        return exit_text_not_set;
    }
    std::uint32_t error = 0;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(units.data());
    MemHandle block = new_block(std::span(raw, units.size() * sizeof(char16_t)), error);
    if (block == nullptr) {
        clip::close_clipboard();
        return exit_text_not_set;
    }
    const bool accepted = clip::set_clipboard_data(clip::cf_unicodetext, block) != nullptr;
    error = clip::get_last_error();
    clip::close_clipboard();
    if (!accepted) {
        clip::global_free(block);
        append_log_line(ctx, fmt::format("text set FAIL err={}", error));
        return exit_text_not_set;
    }
    append_log_line(ctx, fmt::format("text set ok chars={} replace={}", units.size(), replace));
    return exit_done;
}

}  // namespace qel_clip
