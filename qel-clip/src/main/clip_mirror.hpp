#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clip_clipboard.hpp"
#include "clip_context.hpp"

namespace qel_clip {

// The names under which the CAD program's block is mirrored, in order.
inline constexpr std::array<std::string_view, 7> mirror_targets = {
    "AutoCAD.r15", "AutoCAD.r16", "AutoCAD.r17", "AutoCAD.r18", "AutoCAD.r19", "AutoCAD.r20", "AutoCAD.r21",
};
inline constexpr std::string_view source_prefix = "AutoCAD.r";
inline constexpr std::string_view ole_private_data = "Ole Private Data";
inline constexpr int mirror_attempts = 12;
inline constexpr unsigned mirror_pause_ms = 150;

// "Ole Private Data": a 24-byte header (total size at 4, entry count at 12)
// followed by 48-byte entries and trailing data.
inline constexpr std::size_t ole_header_size = 24;
inline constexpr std::size_t ole_entry_size = 48;
// Bytes 8 to 15 of an entry: the offset from the block's start to the
// record of the entry's target device in the trailing data, or 0.
inline constexpr std::size_t ole_device_offset = 8;

// The four bytes at the offset, little-endian; the caller has checked that
// they lie inside the bytes.
std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint64_t read_u64_le(std::span<const std::uint8_t> bytes, std::size_t offset);
// The clipboard format id that an entry describes.
std::uint16_t entry_format_id(std::span<const std::uint8_t> entry);

// The formats text of the summary line: every format's name (or "#<id>"),
// each followed by one blank.
std::string formats_text();

// Adds one "Ole Private Data" entry per new format id that has none, copied
// from the source format's entry, and puts the new block (the data up to the
// size word, the device offsets moved past the inserted entries) on the open
// clipboard. The number of entries added, or the failure text.
std::expected<std::uint32_t, std::string> extend_ole_private_data(FormatId source_id,
                                                                  std::span<const FormatId> new_ids);

// One attempt of the mirror loop; true when it found a source and finished.
bool mirror_attempt(int attempt, const ClipContext& ctx);

// The mirror loop: up to 12 attempts 150 ms apart. Always ends with exit 0.
int run_mirror(const ClipContext& ctx);

}  // namespace qel_clip
