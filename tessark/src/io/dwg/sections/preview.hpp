#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "document/preview_image.hpp"

namespace tessark {

inline constexpr std::uint8_t kPreviewStartSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                           0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
// The largest image size the reader takes from a preview's size word.
inline constexpr std::uint32_t kPreviewMaxSize = 0x3FFFFFF;

// The first image entry (BMP, WMF or PNG) of a preview section read at file
// address `base`; none when the section is damaged or holds no image.
std::optional<PreviewImage> read_preview(std::span<const std::uint8_t> bytes, std::uint32_t base);

}  // namespace tessark
