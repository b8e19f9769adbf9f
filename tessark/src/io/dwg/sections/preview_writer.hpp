#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "document/preview_image.hpp"
#include "document/version.hpp"
#include "io/dwg/sections/preview.hpp"

namespace tessark {

inline constexpr std::uint8_t kPreviewEndSentinel[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                                        0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

// Appends one 9-byte preview entry: code, absolute start address, size.
void write_preview_entry(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint32_t start,
                         std::uint32_t size);

// "AcDb:Preview" for the image (its bytes unchanged), placed at file address
// `base`: 37 bytes without an image; a BMP gets an 80-byte zero header block
// entry in front of it.
// The preview as a file of version `v` stores it: from AC1027 real files
// hold a PNG, so a bitmap is converted there (one that cannot be read is kept
// as it is); older versions keep every image as read.
std::optional<PreviewImage> preview_for_version(const std::optional<PreviewImage>& image, DwgVersion v);

std::vector<std::uint8_t> build_preview_section(const std::optional<PreviewImage>& image, std::uint32_t base);

}  // namespace tessark
