/*
 * Rebuilds an uncompressed bitmap as a PNG held in memory. The header fields are read and checked
 * first, then the palette and the extent of the rows, so the pixel loop can index without further
 * checks. That loop lays out the rows from top to bottom in one buffer, each with its filter byte,
 * and this buffer is compressed as a whole into a single data chunk. An input that fails a check
 * gives no PNG at all.
 */
#include "io/image/dib_png.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "io/dwg/container/crc.hpp"
#include "io/image/deflate.hpp"

namespace tessark {
namespace {

// Little-endian, as bitmaps store numbers; PNG wants the opposite order, which `put_u32_be` gives.
// The caller must have checked that four bytes are there.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data, so `typed` marks
// where the type begins.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    put_u32_be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, crc32(std::span<const std::uint8_t>(out).subspan(typed)));
}

// A bitmap larger than this is not a preview: it is left as it is.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

}  // namespace

std::optional<std::vector<std::uint8_t>> png_from_dib(std::span<const std::uint8_t> dib) {
    if (dib.size() < 40) return std::nullopt;
    const std::uint32_t header_size = u32_at(dib, 0);
    const auto width = static_cast<std::int32_t>(u32_at(dib, 4));
    const auto signed_height = static_cast<std::int32_t>(u32_at(dib, 8));
    const std::uint16_t planes = u16_at(dib, 12);
    const std::uint16_t bits = u16_at(dib, 14);
    const std::uint32_t compression = u32_at(dib, 16);
    const std::uint32_t colours_used = u32_at(dib, 32);
    if (header_size < 40 || header_size > dib.size() || planes != 1 || compression != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    if (width <= 0 || signed_height == 0 || signed_height == INT32_MIN) return std::nullopt;
    const bool top_down = signed_height < 0;
    const std::uint64_t height = static_cast<std::uint64_t>(top_down ? -std::int64_t{signed_height} : signed_height);
    if (static_cast<std::uint64_t>(width) * height > kMaxPixels) return std::nullopt;

    std::vector<std::array<std::uint8_t, 3>> palette;
    std::uint64_t pixels_at = header_size;
    if (bits <= 8) {
        const std::uint64_t most = std::uint64_t{1} << bits;
        // A stored count of 0 means the full palette, 16 entries at 4 bits.
        const std::uint64_t count = colours_used == 0 ? most : colours_used;
        if (count > most || pixels_at + 4 * count > dib.size()) return std::nullopt;
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::size_t at = static_cast<std::size_t>(pixels_at + 4 * k);
            // Bitmap entries are blue, green, red and an unused byte; PNG wants red first.
            palette.push_back({dib[at + 2], dib[at + 1], dib[at]});
        }
        pixels_at += 4 * count;
    }
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to
    // 16 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (pixels_at + stride * height > dib.size()) return std::nullopt;

    // Each PNG row: filter type 0, then one palette index per pixel (as real
    // previews store them) or the RGB bytes.
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t sample_bytes = bits <= 8 ? 1 : 3;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + sample_bytes * w));
    for (std::uint64_t y = 0; y < height; ++y) {
        // PNG rows run from the top, so a bottom-up bitmap is read from its last row.
        const std::uint64_t source_row = top_down ? y : height - 1 - y;
        const auto row = dib.subspan(static_cast<std::size_t>(pixels_at + source_row * stride),
                                     static_cast<std::size_t>(stride));
        raw.push_back(0);
        for (std::size_t x = 0; x < w; ++x) {
            if (bits >= 24) {
                const std::size_t at = x * (bits / 8);
                raw.insert(raw.end(), {row[at + 2], row[at + 1], row[at]});
                continue;
            }
            const std::size_t bit = x * bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit 12:
            // byte 1, shifted by 8 - 4 - 4 = 0, masked with 15.
            raw.push_back(static_cast<std::uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)));
        }
    }

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> ihdr;
    put_u32_be(ihdr, static_cast<std::uint32_t>(width));
    put_u32_be(ihdr, static_cast<std::uint32_t>(height));
    // 8 bits per sample, palette or RGB, deflate, the standard filters, no interlace.
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(bits <= 8 ? 3 : 2), 0, 0, 0});
    put_chunk(png, "IHDR", ihdr);
    if (bits <= 8) {
        // Every index the bits can hold has an entry: those past the
        // bitmap's own colours show black.
        std::vector<std::uint8_t> entries(3 * (std::size_t{1} << bits), 0);
        // A 4-bit image with 10 colours fills 30 of the 48 bytes. The palette was held to at most
        // 1 << bits entries above, so the copy stays inside.
        for (std::size_t k = 0; k < palette.size(); ++k)
            std::copy(palette[k].begin(), palette[k].end(), entries.begin() + static_cast<std::ptrdiff_t>(3 * k));
        put_chunk(png, "PLTE", entries);
    }
    put_chunk(png, "IDAT", zlib_compress(raw));
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace tessark
