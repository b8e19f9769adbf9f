#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "clip_context.hpp"

namespace qel_clip {

// Exit codes of the helper.
inline constexpr int exit_done = 0;
inline constexpr int exit_no_argument = 2;
inline constexpr int exit_text_unreadable = 3;
inline constexpr int exit_text_not_set = 4;

// The file's text as UTF-16 units with one terminating unit 0: after a
// UTF-8 byte-order mark as UTF-8; after a UTF-16 byte-order mark (FF FE or
// FE FF) as UTF-16 in that byte order; else as UTF-8 when it is valid UTF-8;
// else in the system's ANSI code page. None when the bytes are more than the
// system converts in one piece.
std::optional<std::u16string> decode_text(std::span<const std::uint8_t> bytes);

// Reads the text file and adds its text to the clipboard as Unicode text,
// emptying the clipboard first with the replace flag. Returns exit_done when
// the text is on the clipboard, else the exit code of the failure.
int set_clipboard_text(const std::string& path, bool replace, const ClipContext& ctx);

}  // namespace qel_clip
