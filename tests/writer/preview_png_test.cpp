// Bitmap previews written as PNG for AC1027 and later: the PNG decoded by the
// tests' own inflate matches the bitmap pixel for pixel, the bitmap kinds
// previews hold are read, and a bitmap that cannot be read is kept as it is.
#include <gtest/gtest.h>

#include "read_path.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/sections/preview_writer.hpp"
#include "io/image/deflate.hpp"
#include "io/image/dib_png.hpp"
#include "support/inflate.hpp"

namespace tessark {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

const std::filesystem::path kFixtures(TESSARK_FIXTURES_DIR);

// PNG stores its numbers high byte first. The bytes are widened before the shift, since a byte of
// 0x80 or more moved up by 24 would overflow a signed int. The caller must make sure that four
// bytes are there.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// The low-byte-first counterpart for bitmap fields, with the same demand on the caller.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

// The CRC that PNG chunks carry, one bit at a time and without a table, so that it shares no code
// with the writer under test. The term 0 - (c & 1) is all ones when the low bit is set and zero
// otherwise, which applies the polynomial without a branch.
std::uint32_t bitwise_crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t k = 0; k < n; ++k) {
        c ^= p[k];
        for (int b = 0; b < 8; ++b) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<Rgb> pixels;  // top row first
};

// An 8-bit RGB or palette PNG with unfiltered rows, every chunk's CRC
// checked, as the RGB of its pixels.
std::optional<Picture> decode_png(const Bytes& png) {
    const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) return std::nullopt;
    Picture pic;
    Bytes idat;
    Bytes palette;
    bool indexed = false;
    std::size_t at = 8;
    bool ended = false;
    // Twelve bytes are the smallest chunk: length, type and CRC of four bytes each around an empty
    // body.
    while (at + 12 <= png.size() && !ended) {
        const std::uint32_t n = be32(png, at);
        if (at + 12 + n > png.size()) return std::nullopt;
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        // The CRC covers the type and the body but not the length, hence n + 4 bytes from at + 4.
        // The size check before it keeps both this range and the stored CRC inside the file.
        if (bitwise_crc32(png.data() + at + 4, n + 4) != be32(png, at + 8 + n)) return std::nullopt;
        const Bytes body(png.begin() + at + 8, png.begin() + at + 8 + n);
        if (type == "IHDR") {
            // The length is tested first, so the indexes into the body are in range. Byte 8 is the
            // bit depth, byte 9 the colour type (2 for RGB, 3 for palette), and the last three are
            // compression, filter method and interlacing.
            if (n != 13 || body[8] != 8 || (body[9] != 2 && body[9] != 3) || body[10] || body[11] || body[12])
                return std::nullopt;
            indexed = body[9] == 3;
            pic.width = be32(body, 0);
            pic.height = be32(body, 4);
        } else if (type == "PLTE") {
            if (n % 3 != 0 || n > 768) return std::nullopt;
            palette = body;
        } else if (type == "IDAT") {
            // Several IDAT chunks together form one zlib stream, so they are joined before
            // inflating.
            idat.insert(idat.end(), body.begin(), body.end());
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + n;
    }
    // The position has moved past IEND by now, so bytes after that chunk are refused too.
    if (!ended || at != png.size()) return std::nullopt;
    const auto raw = test::zlib_inflate(idat);
    if (indexed && palette.empty()) return std::nullopt;
    const std::size_t sample = indexed ? 1 : 3;
    // Each row starts with a filter byte: five pixels take 16 bytes as RGB and 6 as palette
    // indexes.
    const std::size_t row = 1 + sample * std::size_t{pic.width};
    if (!raw || raw->size() != row * pic.height) return std::nullopt;
    for (std::size_t y = 0; y < pic.height; ++y) {
        if ((*raw)[y * row] != 0) return std::nullopt;
        for (std::size_t x = 0; x < pic.width; ++x) {
            std::size_t p = y * row + 1 + sample * x;
            const Bytes& from = indexed ? palette : *raw;
            // Turns the position of an index into the position of its colour, three bytes per
            // entry. The check below then refuses an index past the end of the palette.
            if (indexed) p = 3 * std::size_t{(*raw)[p]};
            if (p + 3 > from.size()) return std::nullopt;
            pic.pixels.push_back({from[p], from[p + 1], from[p + 2]});
        }
    }
    return pic;
}

using writer_test::read_path;

// A DIB of `width` x `height` whose pixel (x, y), y counted from the top,
// shows colour (x + y) % colours.size(): through a palette of those colours
// for 1 to 8 bits, directly for 24 and 32.
Bytes make_dib(std::uint16_t bits, const std::vector<Rgb>& colours, std::int32_t width, std::int32_t height,
               bool top_down, std::uint32_t header_size = 40, bool state_colour_count = true) {
    Bytes d(header_size, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) d[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    put32(0, header_size);
    put32(4, static_cast<std::uint32_t>(width));
    // A negative height marks a bitmap whose first stored row is the top one.
    put32(8, static_cast<std::uint32_t>(top_down ? -height : height));
    d[12] = 1;
    d[14] = static_cast<std::uint8_t>(bits);
    if (bits <= 8) {
        if (state_colour_count) put32(32, static_cast<std::uint32_t>(colours.size()));
        // A colour count of 0 in the header means a full palette of 2^bits entries, so that many
        // must follow; those without a given colour are black.
        const std::size_t entries = state_colour_count ? colours.size() : std::size_t{1} << bits;
        for (std::size_t k = 0; k < entries; ++k) {
            const Rgb c = k < colours.size() ? colours[k] : Rgb{};
            // Palette entries are stored blue, green, red and a spare byte, as are the pixels
            // below without the palette.
            d.insert(d.end(), {c[2], c[1], c[0], 0});
        }
    }
    // Rows are padded to a multiple of four bytes: five pixels of 24 bits need 15 bytes and take
    // 16, and five of 1 bit take 4.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    for (std::int32_t r = 0; r < height; ++r) {
        // Without top_down the bottom row comes first: with a height of 3, stored row 0 is picture
        // row 2.
        const std::int32_t y = top_down ? r : height - 1 - r;
        Bytes row(stride, 0);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t index = static_cast<std::size_t>(x + y) % colours.size();
            const Rgb c = colours[index];
            if (bits == 24 || bits == 32) {
                const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
                row[at] = c[2];
                row[at + 1] = c[1];
                row[at + 2] = c[0];
                if (bits == 32) row[at + 3] = 0xFF;
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                // The leftmost pixel takes the high bits of its byte. At 4 bits, pixel 0 is
                // shifted by 4 and pixel 1 by 0.
                row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
            }
        }
        d.insert(d.end(), row.begin(), row.end());
    }
    return d;
}

}  // namespace

// The 160 KB 32-bit bitmap of a real AC1021 drawing: as a PNG for AC1027 and
// AC1032, well inside the preview sizes real files of those versions hold,
// every pixel as in the bitmap; older targets keep the bitmap.
TEST(PreviewPng, RealBitmapBecomesASmallPng) {
    auto read = read_path(kFixtures / "real-faults" / "ac1021_atmos_3dsolids_acad2009.dwg");
    ASSERT_TRUE(read.has_value()) << read.error().to_string();
    const auto& preview = read->document.preview;
    ASSERT_TRUE(preview.has_value());
    ASSERT_EQ(preview->kind, PreviewKind::Bmp);
    const Bytes& dib = preview->data;
    ASSERT_GE(dib.size(), 40u);
    const std::uint32_t header = le32(dib, 0), width = le32(dib, 4), height = le32(dib, 8);
    ASSERT_EQ(dib[14], 32);
    // Rows of four-byte pixels need no padding, so header and pixels must make up the whole
    // bitmap. The offsets computed below rely on this and on rows stored bottom up.
    ASSERT_EQ(dib.size(), header + std::size_t{4} * width * height);

    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024})
        EXPECT_EQ(preview_for_version(preview, v), preview);
    const auto png = preview_for_version(preview, DwgVersion::AC1027);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->kind, PreviewKind::Png);
    EXPECT_LT(png->data.size(), 0x1800u);
    EXPECT_EQ(preview_for_version(preview, DwgVersion::AC1032), png);

    const auto pic = decode_png(png->data);
    ASSERT_TRUE(pic.has_value());
    ASSERT_EQ(pic->width, width);
    ASSERT_EQ(pic->height, height);
    // Mismatches are counted so that a broken conversion gives one failure and not one per pixel.
    std::size_t differing = 0;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            // The picture runs from the top and the bitmap from the bottom, so picture row 0 is
            // the last stored row.
            const std::size_t at = header + 4 * ((height - 1 - y) * width + x);
            if (pic->pixels[y * width + x] != Rgb{dib[at + 2], dib[at + 1], dib[at]}) ++differing;
        }
    EXPECT_EQ(differing, 0u);

    // The written file holds the PNG, and reads it back.
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    // The document still holds the bitmap; the target version alone makes the writer store the
    // PNG.
    ASSERT_TRUE(write_dwg(out, read->document, DwgVersion::AC1027).has_value());
    DwgReader reader;
    reader.file = &out;
    auto back = read_dwg(reader);
    ASSERT_TRUE(back.has_value()) << back.error().to_string();
    EXPECT_EQ(back->document.preview, png);
}

TEST(PreviewPng, BitmapKindsOfPreviews) {
    // The first two colours differ in red and blue, so a swap of those channels shows even in the
    // case that uses just two.
    const std::vector<Rgb> colours = {{250, 10, 10}, {10, 200, 30}, {0, 0, 255}, {128, 128, 128}, {1, 2, 3}};
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::size_t colour_count;
        bool top_down;
        std::uint32_t header_size = 40;
        bool state_colour_count = true;
    };
    // At a width of 5, all rows but the 32-bit ones end in padding, which a converter has to skip
    // to keep the later rows in place.
    const Case cases[] = {
        {"1-bit, full palette", 1, 2, false, 40, false},
        {"4-bit, three colours", 4, 3, false},
        {"8-bit, five colours", 8, 5, false},
        {"8-bit, top-down", 8, 5, true},
        {"24-bit", 24, 5, false},
        {"24-bit, top-down, larger header", 24, 5, true, 124},
        {"32-bit", 32, 5, false},
        {"32-bit, top-down", 32, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rgb> used(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(c.colour_count));
        const Bytes dib = make_dib(c.bits, used, 5, 3, c.top_down, c.header_size, c.state_colour_count);
        const auto png = png_from_dib(dib);
        // Byte 25, checked next, is the colour type: 8 bytes of signature, 4 of length and 4 of
        // type come before the IHDR body, and it is at offset 9 there.
        ASSERT_TRUE(png.has_value());
        // A palette image stays one, as real previews store it.
        EXPECT_EQ((*png)[25], c.bits <= 8 ? 3 : 2);
        const auto pic = decode_png(*png);
        ASSERT_TRUE(pic.has_value());
        ASSERT_EQ(pic->width, 5u);
        ASSERT_EQ(pic->height, 3u);
        for (std::size_t y = 0; y < 3; ++y)
            for (std::size_t x = 0; x < 5; ++x) EXPECT_EQ(pic->pixels[y * 5 + x], used[(x + y) % used.size()]);
    }
}

TEST(PreviewPng, UnreadableBitmapsAreKeptAsTheyAre) {
    const std::vector<Rgb> colours = {{1, 2, 3}, {4, 5, 6}};
    // 72 bytes: a header of 40, two palette entries of 4 and three rows of 8.
    const Bytes good = make_dib(8, colours, 5, 3, false);
    // Overwrites one 32-bit header field in a copy, so each case differs from the good bitmap in a
    // single field.
    auto with = [&](std::size_t at, std::uint32_t value) {
        Bytes d = good;
        for (int k = 0; k < 4; ++k) d[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        return d;
    };
    Bytes short_header(good.begin(), good.begin() + 39);
    Bytes short_pixels(good.begin(), good.end() - 1);
    // Ends after the first of the two palette entries.
    Bytes palette_cut(good.begin(), good.begin() + 44);
    Bytes planes = good;
    planes[12] = 2;
    Bytes sixteen_bits = good;
    sixteen_bits[14] = 16;
    // Some cases are limits of arithmetic: 0x80000000 has no positive counterpart in 32 bits, and
    // 0x7FFFFFFF pixels per row must not overflow the size computation. A height of 4 needs 32
    // bytes of pixels where 24 are present.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"header cut", short_header},
        {"pixels one byte short", short_pixels},
        {"palette past the end", palette_cut},
        {"core header size", with(0, 12)},
        {"header larger than the bitmap", with(0, static_cast<std::uint32_t>(good.size() + 1))},
        {"two planes", planes},
        {"16-bit", sixteen_bits},
        {"run-length compressed", with(16, 1)},
        {"zero width", with(4, 0)},
        {"negative width", with(4, 0xFFFFFFFB)},
        {"zero height", with(8, 0)},
        {"most negative height", with(8, 0x80000000)},
        {"more colours than 8 bits index", with(32, 257)},
        {"height past the pixels", with(8, 4)},
        {"huge size", with(4, 0x7FFFFFFF)},
    };
    for (const auto& [name, dib] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(png_from_dib(dib).has_value());
        const std::optional<PreviewImage> kept = PreviewImage{dib, PreviewKind::Bmp};
        EXPECT_EQ(preview_for_version(kept, DwgVersion::AC1027), kept);
    }
    // The unchanged bitmap converts, so the refusals above come from the changes made to it.
    ASSERT_TRUE(png_from_dib(good).has_value());
}

// The compressor's streams inflate back to their input by the tests' own
// inflate, matches across the window's edge included; flat data shrinks.
TEST(PreviewPng, DeflateRoundTrips) {
    std::uint32_t seed = 12345;
    // The seed lives outside the lambda, so each call goes on with new bytes while every run of
    // the test sees the same ones. The top byte is used because the low bits of such a generator
    // repeat after short periods.
    auto noise = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b) {
            seed = seed * 1103515245u + 12345u;
            x = static_cast<std::uint8_t>(seed >> 24);
        }
        return b;
    };
    // The second copy lies 40000 bytes after the first, beyond the 32768 that a deflate match can
    // reach back.
    Bytes repeated = noise(40000);
    // A separate copy is needed, as inserting a vector's own range into itself is not allowed.
    const Bytes again = repeated;
    repeated.insert(repeated.end(), again.begin(), again.end());
    // Here the copy is 32765 bytes back, just within reach.
    Bytes near_window = noise(32768 - 3);
    const Bytes copy = near_window;
    near_window.insert(near_window.end(), copy.begin(), copy.end());
    Bytes stripes;
    // Run lengths go from 1 to 300 and so pass 258, the longest single match.
    for (int k = 0; k < 3000; ++k) stripes.insert(stripes.end(), static_cast<std::size_t>(k % 300 + 1), k & 0xFF);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},         {"one byte", {7}},           {"noise", noise(70000)},
        {"noise twice", repeated}, {"within the window", near_window}, {"stripes", stripes},
        {"flat", Bytes(200000, 0xAB)},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const Bytes z = zlib_compress(data);
        EXPECT_EQ(test::zlib_inflate(z), data);
    }
    // Block type (bits 1-2 of the first deflate byte): the fixed codes for a
    // byte, codes of its own for data with skewed symbols.
    EXPECT_EQ((zlib_compress(Bytes{7})[2] >> 1) & 3, 1);
    // Index 2 skips the two-byte zlib header. Bit 0 of that byte is the last-block flag, which the
    // shift drops.
    EXPECT_EQ((zlib_compress(stripes)[2] >> 1) & 3, 2);
    EXPECT_LT(zlib_compress(Bytes(200000, 0xAB)).size(), 2000u);
    // Noise hardly shrinks by itself, so getting below three quarters takes matches at the
    // distance of 32765.
    EXPECT_LT(zlib_compress(near_window).size(), near_window.size() * 3 / 4);
}

}  // namespace tessark
