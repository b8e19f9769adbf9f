#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clip_context.hpp"
#include "platform/clipboard.hpp"

namespace qel_clip {

using platform::clip::FormatId;
using platform::clip::MemHandle;

// Tries of `open_clipboard_retry` and the pause after each failed one.
inline constexpr int open_tries = 40;
inline constexpr unsigned open_pause_ms = 25;

struct OpenResult {
    bool ok = false;
    std::uint32_t error = 0;  // the error code of the last failed try
};

// Opens the clipboard without an owner window, up to 40 tries 25 ms apart.
// On success the caller owes a `close_clipboard`.
OpenResult open_clipboard_retry(const ClipContext& ctx);

// The UTF-16 code units of the text followed by one unit 0.
std::u16string to_wide_nul(std::string_view text);

// Compares two ASCII names ignoring the case of ASCII letters.
bool ascii_iequal(std::string_view a, std::string_view b);

// The registered name of a format (at most 255 units), none when it has no
// name.
std::optional<std::string> format_name(FormatId id);
// The UTF-16 form of the same name.
std::u16string format_name_units(FormatId id);

// The formats on the open clipboard in enumeration order.
std::vector<FormatId> clipboard_formats();

// A copy of a block's bytes; none when its size is 0 or it cannot be locked.
// The block is locked only while it is copied.
std::optional<std::vector<std::uint8_t>> copy_block(MemHandle block);

// Moves bytes into a new movable block; null when allocating or locking
// fails, `error` then holding the reason.
MemHandle new_block(std::span<const std::uint8_t> bytes, std::uint32_t& error);

struct SetResult {
    FormatId id = 0;          // the registered id; 0 when the bytes were not set
    std::uint32_t error = 0;  // the system error of the step that failed
};

// Registers the name and puts a copy of the bytes on the open clipboard
// under it. A block that the clipboard refuses is freed again.
SetResult set_clipboard_bytes(std::string_view name, std::span<const std::uint8_t> bytes);

// A block that this run put on the clipboard.
struct HeldBlock {
    FormatId id = 0;
    std::span<const std::uint8_t> bytes;
};

// Opens the clipboard (as `open_clipboard_retry`) and counts the blocks that
// are still there with the bytes this run put under their format; none when
// the clipboard could not be opened. Serves to learn what another program
// left when closing the clipboard failed.
std::optional<std::size_t> count_blocks_held(const ClipContext& ctx, std::span<const HeldBlock> blocks);

}  // namespace qel_clip
