#include "clip_text.hpp"

#include <algorithm>
#include <initializer_list>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_log.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace qel_clip {

namespace clip = platform::clip;

namespace {

// UTF-16 in the given byte order; an odd last byte cannot form a unit and
// comes out as U+FFFD.
std::u16string decode_utf16(std::span<const std::uint8_t> bytes, bool big_endian) {
    std::u16string out;
    out.reserve(bytes.size() / 2 + 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned first = bytes[i];
        const unsigned second = bytes[i + 1];
        out.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first));
    }
    if (bytes.size() % 2 != 0) out.push_back(u'\uFFFD');
    return out;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

void log_too_large(const ClipContext& ctx, std::uint64_t size) {
    append_log_line(ctx, fmt::format("text set FAIL file of {} bytes is larger than the {} bytes that can be "
                                     "converted; clipboard left unchanged",
                                     size, ctx.max_text_bytes));
}

}  // namespace

std::optional<std::u16string> decode_text(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    if (starts_with(bytes, {0xFF, 0xFE}) || starts_with(bytes, {0xFE, 0xFF})) {
        units = decode_utf16(bytes.subspan(2), bytes[0] == 0xFE);
    } else {
        clip::CodePage code_page = clip::CodePage::utf8;
        if (starts_with(bytes, {0xEF, 0xBB, 0xBF})) {
            bytes = bytes.subspan(3);
        } else if (!platform::is_valid_utf8(bytes)) {
            code_page = clip::CodePage::ansi;
        }
        if (!bytes.empty()) {
            auto converted = clip::multi_byte_to_wide(code_page, bytes);
            if (!converted) return std::nullopt;
            units = std::move(*converted);
        }
    }
    units.push_back(u'\0');
    return units;
}

int set_clipboard_text(const std::string& path, bool replace, const ClipContext& ctx) {
    // A file too large to convert is refused before it is read, so that the
    // clipboard (emptied with the replace flag) stays as it was.
    if (const auto size = platform::file_size(path); size && *size > ctx.max_text_bytes) {
        log_too_large(ctx, *size);
        return exit_text_not_set;
    }
    const auto bytes = platform::read_file(path);
    if (!bytes) return exit_text_unreadable;
    const auto decoded = bytes->size() > ctx.max_text_bytes ? std::nullopt : decode_text(*bytes);
    if (!decoded) {
        log_too_large(ctx, bytes->size());
        return exit_text_not_set;
    }
    const std::u16string& units = *decoded;

    if (!open_clipboard_retry(ctx).ok) return exit_text_not_set;
    if (replace && !clip::empty_clipboard()) {
        clip::close_clipboard();
        return exit_text_not_set;
    }
    std::uint32_t error = 0;
    const std::span raw(reinterpret_cast<const std::uint8_t*>(units.data()), units.size() * sizeof(char16_t));
    MemHandle block = new_block(raw, error);
    if (block == nullptr) {
        clip::close_clipboard();
        return exit_text_not_set;
    }
    const bool accepted = clip::set_clipboard_data(clip::cf_unicodetext, block) != nullptr;
    error = clip::get_last_error();
    const bool closed = clip::close_clipboard();
    const std::uint32_t close_error = closed ? 0 : clip::get_last_error();
    if (!accepted) {
        clip::global_free(block);
        append_log_line(ctx, fmt::format("text set FAIL err={}", error));
        return exit_text_not_set;
    }
    if (!closed) {
        // Another program may have taken the clipboard while it was open
        // here: only a text that is still there counts as set.
        const HeldBlock text{clip::cf_unicodetext, raw};
        const auto held = count_blocks_held(ctx, std::span(&text, 1));
        if (held.value_or(0) == 0) {
            append_log_line(ctx, fmt::format("text set FAIL close err={}: {}", close_error,
                                             held ? "the text is no longer on the clipboard"
                                                  : "the clipboard could not be opened to check the text"));
            return exit_text_not_set;
        }
        append_log_line(ctx, fmt::format("text close FAIL err={}: the text is still on the clipboard", close_error));
    }
    append_log_line(ctx, fmt::format("text set ok chars={} replace={}", units.size(), replace));
    return exit_done;
}

}  // namespace qel_clip
