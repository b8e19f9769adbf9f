#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessark {

// The PNG of a device-independent bitmap as drawing previews hold
// it: a BITMAPINFOHEADER (or a larger header of that family), its palette,
// then the rows, bottom-up or top-down. Uncompressed 1-, 4- and 8-bit
// palette images and 24- and 32-bit images are read (the fourth byte of a
// 32-bit pixel is unused). Nothing when the bitmap is of another kind or its
// sizes and offsets do not fit its bytes. A palette image becomes an 8-bit
// palette PNG, as real previews are; the others 8-bit RGB.
std::optional<std::vector<std::uint8_t>> png_from_dib(std::span<const std::uint8_t> dib);

}  // namespace tessark
