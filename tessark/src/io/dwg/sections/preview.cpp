/*
 * Finds the first image entry in a preview section and copies out its bytes. Entries hold absolute
 * file addresses, so a start is turned into an index into the section before the bounds check and
 * the copy.
 */
#include "io/dwg/sections/preview.hpp"

#include <cstring>

#include "io/dwg/container/file_header_ac18.hpp"

namespace tessark {

std::optional<PreviewImage> read_preview(std::span<const std::uint8_t> bytes, std::uint32_t base) {
    const std::size_t n = bytes.size();
    if (n < 21 || std::memcmp(bytes.data(), kPreviewStartSentinel, 16) != 0) return std::nullopt;
    // The count follows the 16-byte sentinel and a 4-byte size word that is not read; 9-byte
    // entries start at 21.
    const std::size_t count = bytes[20];
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = 21 + 9 * k;
        if (at + 9 > n) break;
        const std::uint8_t code = bytes[at];
        const std::uint32_t start = load_u32_le(bytes.data() + at + 1);
        const std::uint32_t size = load_u32_le(bytes.data() + at + 5);
        PreviewKind kind;
        if (code == 2) kind = PreviewKind::Bmp;
        else if (code == 3) kind = PreviewKind::Wmf;
        else if (code == 6) kind = PreviewKind::Png;
        else continue;
        // Ends the whole read, while a zero or overlong size below only skips to the next entry.
        if (start < base) return std::nullopt;
        // 64-bit arithmetic: neither the distance nor the end can wrap.
        const std::uint64_t from = static_cast<std::uint64_t>(start) - base;
        if (size == 0 || from + size > n) continue;
        PreviewImage image;
        image.kind = kind;
        image.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                          bytes.begin() + static_cast<std::ptrdiff_t>(from + size));
        return image;
    }
    return std::nullopt;
}

}  // namespace tessark
