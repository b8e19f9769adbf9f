// Writing side of the preview section: the image is carried as read, a
// bitmap written for AC1027 and later as a PNG.
#include "io/dwg/sections/preview_writer.hpp"

#include "io/dwg/sections/small_sections.hpp"
#include "io/image/dib_png.hpp"

namespace tessark {

void write_preview_entry(std::vector<std::uint8_t>& out, std::uint8_t code, std::uint32_t start,
                         std::uint32_t size) {
    le::put_u8(out, code);
    le::put_u32(out, start);
    le::put_u32(out, size);
}

std::optional<PreviewImage> preview_for_version(const std::optional<PreviewImage>& image, DwgVersion v) {
    if (!image || image->kind != PreviewKind::Bmp || v < DwgVersion::AC1027) return image;
    auto png = png_from_dib(image->data);
    if (!png) return image;
    return PreviewImage{std::move(*png), PreviewKind::Png};
}

std::vector<std::uint8_t> build_preview_section(const std::optional<PreviewImage>& image, std::uint32_t base) {
    std::vector<std::uint8_t> out;
    out.reserve((image ? image->data.size() : 0) + 135);
    append_bytes(out, kPreviewStartSentinel);
    // An image with no bytes is written like none: the size word 1 covers just the zero entry
    // count.
    if (!image || image->data.empty()) {
        le::put_u32(out, 1);
        le::put_u8(out, 0);
        append_bytes(out, kPreviewEndSentinel);
        return out;
    }
    const auto length = static_cast<std::uint32_t>(image->data.size());
    if (image->kind == PreviewKind::Bmp) {
        // The size word counts what lies between it and the end sentinel: 1 count byte, two 9-byte
        // entries, 80 zero bytes and the data.
        le::put_u32(out, length + 99);
        le::put_u8(out, 2);
        write_preview_entry(out, 1, base + 39, 80);
        // The bitmap starts at 16 + 4 + 1 + 18 + 80 = 119, so with base 1000 its entry says 1119.
        // The fill must come before the data for this to hold.
        write_preview_entry(out, 2, base + 119, length);
        append_fill(out, 80, 0);
    } else {
        le::put_u32(out, length + 10);
        le::put_u8(out, 1);
        // One entry puts the data at 16 + 4 + 1 + 9 = 30; read_preview maps codes 3 and 6 back to
        // Wmf and Png.
        write_preview_entry(out, image->kind == PreviewKind::Wmf ? 3 : 6, base + 30, length);
    }
    append_bytes(out, image->data);
    append_bytes(out, kPreviewEndSentinel);
    return out;
}

}  // namespace tessark
