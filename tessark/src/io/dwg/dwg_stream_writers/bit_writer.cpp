#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/encoding.hpp"

namespace tessark {
namespace {

constexpr std::size_t kStreamReserve = 4096;
constexpr std::size_t kMaxTextLength = 32767;

// The ACI table. Indices 10 to 249 are 24 hues 15 degrees apart, ten shades
// each: five brightness levels (100, 65, 50, 30 and 15 per cent of 255), each
// fully saturated and then half saturated, every channel rounded down.
constexpr std::array<std::uint8_t, 768> build_palette() {
    std::array<std::uint8_t, 768> p{};
    auto set = [&p](int i, int r, int g, int b) {
        p[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(r);
        p[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(g);
        p[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(b);
    };
    constexpr int basics[10][3] = {{0, 0, 0},     {255, 0, 0},     {255, 255, 0},   {0, 255, 0},
                                   {0, 255, 255}, {0, 0, 255},     {255, 0, 255},   {255, 255, 255},
                                   {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i) set(i, basics[i][0], basics[i][1], basics[i][2]);
    // Brightness in twentieths: 20, 13, 10, 6 and 3.
    constexpr int level[5] = {20, 13, 10, 6, 3};
    for (int hue = 0; hue < 24; ++hue) {
        const int sector = hue / 4;
        const int step = hue % 4;  // quarters of the way to the next sector
        for (int shade = 0; shade < 10; ++shade) {
            const int v20 = 255 * level[shade / 2];  // brightness x 20
            const bool half = (shade % 2) != 0;
            // Channel value for a fraction q/4 between the lowest and the
            // highest channel of this shade.
            auto channel = [&](int q) {
                return half ? v20 * (4 + q) / 160 : v20 * q / 80;
            };
            const int hi = channel(4), lo = channel(0), rising = channel(step), falling = channel(4 - step);
            int r = 0, g = 0, b = 0;
            switch (sector) {
                case 0: r = hi, g = rising, b = lo; break;
                case 1: r = falling, g = hi, b = lo; break;
                case 2: r = lo, g = hi, b = rising; break;
                case 3: r = lo, g = falling, b = hi; break;
                case 4: r = rising, g = lo, b = hi; break;
                default: r = hi, g = lo, b = falling; break;
            }
            set(10 + hue * 10 + shade, r, g, b);
        }
    }
    constexpr int greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i) set(250 + i, greys[i], greys[i], greys[i]);
    return p;
}

bool ascii_only(std::string_view text) {
    unsigned any = 0;
    for (char c : text) any |= static_cast<unsigned char>(c);
    return (any & 0x80u) == 0;
}

// Drops `count` code points from the end of a UTF-8 text.
void drop_last_code_points(std::string& text, std::size_t count) {
    std::size_t end = text.size();
    while (count > 0 && end > 0) {
        --end;
        if ((static_cast<unsigned char>(text[end]) & 0xC0u) != 0x80u) --count;
    }
    text.resize(end);
}

}  // namespace

constinit const std::array<std::uint8_t, 768> kColorPalette = build_palette();

std::uint8_t nearest_color_index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t best = 1;
    int best_distance = -1;
    for (int i = 1; i < 256; ++i) {
        const int dr = r - kColorPalette[static_cast<std::size_t>(3 * i)];
        const int dg = g - kColorPalette[static_cast<std::size_t>(3 * i + 1)];
        const int db = b - kColorPalette[static_cast<std::size_t>(3 * i + 2)];
        const int distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best_distance = distance;
            best = static_cast<std::uint8_t>(i);
            if (distance == 0) break;
        }
    }
    return best;
}

std::int16_t color_number_for_writing(const Color& color) {
    switch (color.tag) {
        case Color::Tag::ByLayer: return 256;
        case Color::Tag::None: return 257;
        case Color::Tag::ByBlock: return 0;
        case Color::Tag::Index: return color.v0;
        case Color::Tag::Rgb: return nearest_color_index(color.v0, color.v1, color.v2);
    }
    return 256;
}

// --- BitWriter ---------------------------------------------------------------

BitWriter::BitWriter(FormatFamily family, DwgVersion version, Encoding encoding)
    : encoding_(encoding), family_(family), version_(version) {
    store_.resize(kStreamReserve);
}

std::vector<std::uint8_t> BitWriter::take_buffer() {
    const std::size_t length = stored_length();
    std::vector<std::uint8_t> out = std::move(store_);
    out.resize(length);
    store_ = std::vector<std::uint8_t>(kStreamReserve);
    clear();
    return out;
}

void BitWriter::clear() {
    byte_pos_ = 0;
    length_ = 0;
    register_ = 0;
    bit_pos_ = 0;
    rewound_ = false;
}

void BitWriter::make_room(std::size_t extra) {
    const std::size_t need = std::max(byte_pos_, stored_length()) + extra;
    if (store_.size() < need) store_.resize(std::max(need, 2 * store_.size()));
}

void BitWriter::write_raw_bytes(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    if (n == 0) return;
    if (n < 8 || rewound_) {
        // Up to seven bytes at a time through put_bits.
        for (std::size_t i = 0; i < n; i += 7) {
            const std::size_t take = std::min<std::size_t>(7, n - i);
            std::uint64_t v = 0;
            for (std::size_t k = 0; k < take; ++k) v = (v << 8) | p[i + k];
            put_bits(v, static_cast<unsigned>(8 * take));
        }
        return;
    }
    make_room(n + kRoom);
    std::uint8_t* const out = store_.data() + byte_pos_;
    if (bit_pos_ == 0) {
        std::memcpy(out, p, n);
        byte_pos_ += n;
        return;
    }
    // Eight bytes per step, each shifted past the partial byte's bits.
    const unsigned s = bit_pos_;
    std::uint64_t carry = register_;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        if constexpr (std::endian::native == std::endian::little) x = std::byteswap(x);
        std::uint64_t word = carry | (x >> s);
        if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
        std::memcpy(out + i, &word, 8);
        carry = x << (64 - s);
    }
    register_ = carry;
    byte_pos_ += i;
    if (i < n) {
        std::uint64_t v = 0;
        for (std::size_t k = i; k < n; ++k) v = (v << 8) | p[k];
        put_bits(v, static_cast<unsigned>(8 * (n - i)));
    }
}

void BitWriter::put_bits_rewound(std::uint64_t value, unsigned count) {
    // The bytes that the bits complete replace those stored; the bits past
    // them, in the partial byte and after it, stay as they are until that
    // byte is completed or merged.
    const unsigned used = bit_pos_ + count;
    const std::uint64_t written = register_ | (value << (64 - used));
    const unsigned whole = used >> 3;
    if (whole != 0) {
        std::uint64_t old;
        std::memcpy(&old, store_.data() + byte_pos_, 8);
        if constexpr (std::endian::native == std::endian::little) old = std::byteswap(old);
        const std::uint64_t keep = ~std::uint64_t{0} >> (8 * whole);
        std::uint64_t word = (written & ~keep) | (old & keep);
        if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
        std::memcpy(store_.data() + byte_pos_, &word, 8);
        byte_pos_ += whole;
        length_ = std::max(length_, byte_pos_);
    }
    register_ = written << (8 * whole);
    bit_pos_ = used & 7u;
    make_room(kRoom);
    leave_rewound_if_at_end();
}

void BitWriter::emit_rewound(std::uint8_t b) {
    make_room(kRoom + 1);
    if (byte_pos_ > length_) std::memset(store_.data() + length_, 0, byte_pos_ - length_);
    store_[byte_pos_] = b;
    ++byte_pos_;
    length_ = std::max(length_, byte_pos_);
}

void BitWriter::write_bit_short(std::int16_t value) {
    if (value == 0) {
        put_bits(2, 2);
    } else if (value == 256) {
        put_bits(3, 2);
    } else if (value > 0 && value < 256) {
        put_bits(0x100u | static_cast<unsigned>(value), 10);
    } else {
        put_bits(std::byteswap(static_cast<std::uint16_t>(value)), 18);
    }
}

void BitWriter::write_bit_long(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    if (v == 0) {
        put_bits(2, 2);
    } else if (v < 256) {
        put_bits(0x100u | v, 10);
    } else {
        put_bits(std::byteswap(v), 34);
    }
}

void BitWriter::write_bit_long_long(std::uint64_t value) {
    unsigned n = 0;
    for (std::uint64_t v = value; v != 0 && n < 7; v >>= 8) ++n;
    put_bits(n, 3);
    // The low n bytes, the lowest first.
    if (n > 0) put_bits(std::byteswap(value) >> (64 - 8 * n), 8 * n);
}

void BitWriter::write_bit_double(double value) {
    if (value == 0.0) {
        put_bits(2, 2);
    } else if (value == 1.0) {
        put_bits(1, 2);
    } else {
        put_raw_double(0, 2, value);
    }
}

void BitWriter::write_bit_double_default(double value, double default_value) {
    if (value == default_value) {
        put_bits(0, 2);
        return;
    }
    const auto x = std::bit_cast<std::uint64_t>(value);
    const auto d = std::bit_cast<std::uint64_t>(default_value);
    const std::uint64_t differ = x ^ d;
    const std::uint64_t low = std::byteswap(static_cast<std::uint32_t>(x));
    if (differ >> 48) {
        put_raw_double(3, 2, value);
    } else if (differ >> 32) {
        // Bytes 4 and 5, then bytes 0 to 3.
        const std::uint64_t mid = std::byteswap(static_cast<std::uint16_t>(x >> 32));
        put_bits((std::uint64_t{2} << 48) | (mid << 32) | low, 50);
    } else {
        put_bits((std::uint64_t{1} << 32) | low, 34);
    }
}

void BitWriter::write_extrusion(const Vector3& v) {
    if (family_ >= FormatFamily::AC15) {
        const bool is_z = v.x == 0.0 && v.y == 0.0 && v.z == 1.0;
        write_bit(is_z);
        if (is_z) return;
    }
    write_3bit_double(v);
}

void BitWriter::write_bit_thickness(double thickness) {
    if (family_ >= FormatFamily::AC15) {
        const bool is_zero = thickness == 0.0;
        write_bit(is_zero);
        if (is_zero) return;
    }
    write_bit_double(thickness);
}

void BitWriter::write_object_type(std::uint16_t type) {
    if (family_ < FormatFamily::AC24) {
        write_bit_short(static_cast<std::int16_t>(type));
    } else if (type <= 255) {
        put_bits(type, 10);
    } else if (type >= 0x1F0 && type <= 0x2EF) {
        put_bits(0x100u | static_cast<unsigned>(type - 0x1F0), 10);
    } else {
        put_bits((std::uint64_t{2} << 16) | std::byteswap(type), 18);
    }
}

void BitWriter::write_handle_reference(std::uint8_t code, Handle value, unsigned min_bytes) {
    // The code and byte count, then the handle's bytes from the most
    // significant, which is the handle itself as a run of bits.
    auto n = static_cast<unsigned>((std::bit_width(value) + 7) / 8);
    if (value != 0) n = std::clamp(min_bytes, n, static_cast<unsigned>(sizeof(Handle)));
    const std::uint64_t head = ((code & 0x0Fu) << 4) | n;
    if (n <= 6) {
        put_bits((head << (8 * n)) | value, 8 + 8 * n);
    } else {
        put_bits(head, 8);
        put_bits(value >> 32, 8 * n - 32);
        put_bits(value & 0xFFFFFFFFu, 32);
    }
}

void BitWriter::write_text(std::string_view utf8) {
    if (utf8.empty()) {
        write_bit_short(0);
        return;
    }
    if (family_ >= FormatFamily::AC21) {
        if (ascii_only(utf8) && utf8.size() <= kMaxTextLength) {
            // Each character is one little-endian unit: the character, then 0.
            write_bit_short(static_cast<std::int16_t>(utf8.size()));
            for (char c : utf8) put_bits(static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << 8, 16);
            return;
        }
        std::u16string units;
        if (ascii_only(utf8)) units.assign(utf8.begin(), utf8.end());
        else units = platform::utf8_to_utf16(utf8);
        if (units.size() > kMaxTextLength) {
            std::size_t keep = kMaxTextLength;
            // Never split a surrogate pair.
            if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
            units.resize(keep);
        }
        write_bit_short(static_cast<std::int16_t>(units.size()));
        for (char16_t u : units) put_bits(std::byteswap(static_cast<std::uint16_t>(u)), 16);
        return;
    }
    const bool direct = ascii_only(utf8) && encoding_ != Encoding::Utf16LE && encoding_ != Encoding::Utf16BE &&
                        utf8.size() <= kMaxTextLength;
    if (direct) {
        write_code_page_text({reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()});
        return;
    }
    std::vector<std::uint8_t> bytes = platform::encode(encoding_, utf8, platform::Unencodable::UnicodeEscape);
    if (bytes.size() > kMaxTextLength) {
        // Every character takes at least one byte, so dropping as many
        // characters as there are excess bytes always makes the text fit;
        // the loop only guards against encoders that do better.
        std::string cut(utf8);
        while (bytes.size() > kMaxTextLength && !cut.empty()) {
            drop_last_code_points(cut, bytes.size() - kMaxTextLength);
            bytes = platform::encode(encoding_, cut, platform::Unencodable::UnicodeEscape);
        }
    }
    write_code_page_text(bytes);
}

void BitWriter::write_code_page_text(std::span<const std::uint8_t> bytes) {
    // From AC1014 on, the files count a closing NUL in the length of every
    // text that is not empty (AC1012 files do not); a text that fills the
    // whole 16-bit length goes without it rather than lose a character.
    const bool closing_nul = version_ >= DwgVersion::AC1014 && bytes.size() < kMaxTextLength;
    write_bit_short(static_cast<std::int16_t>(bytes.size() + (closing_nul ? 1 : 0)));
    write_raw_bytes(bytes);
    if (closing_nul) write_raw_char(0);
}

void BitWriter::write_cmc_color(const Color& color) {
    if (family_ <= FormatFamily::AC15) {
        write_bit_short(color_number_for_writing(color));
        return;
    }
    write_full_cmc_color(color);
}

void BitWriter::write_full_cmc_color(const Color& color) {
    std::uint32_t method = 0xC0000000u;
    switch (color.tag) {
        case Color::Tag::ByLayer: method = 0xC0000000u; break;
        case Color::Tag::ByBlock: method = 0xC1000000u; break;
        case Color::Tag::None: method = 0xC8000000u; break;
        case Color::Tag::Index: method = 0xC3000000u | color.v0; break;
        case Color::Tag::Rgb: method = 0xC2000000u | color.rgb_value(); break;
    }
    write_bit_short(0);
    write_bit_long(static_cast<std::int32_t>(method));
    write_raw_char(0);
}

void BitWriter::write_enc_color(const EncColor& c) {
    const bool kept = c.transparency_word && transparency_of_word(*c.transparency_word) == c.transparency;
    write_enc_color(c.color, c.transparency, c.has_color_book, kept ? c.transparency_word : std::nullopt);
}

void BitWriter::write_enc_color(const Color& color, std::uint8_t transparency, bool color_book,
                                std::optional<std::uint32_t> word) {
    if (family_ <= FormatFamily::AC15) {
        write_cmc_color(color);
        return;
    }
    if (!word && transparency != 0) word = transparency_word_of(transparency);
    const unsigned with_transparency = word ? 0x2000u : 0u;
    if (color_book) {
        write_bit_short(static_cast<std::int16_t>(
            0xC000u + static_cast<unsigned>(color_number_for_writing(color)) + with_transparency));
    } else if (color.is_rgb()) {
        write_bit_short(static_cast<std::int16_t>(0x8000u + with_transparency));
        write_bit_long(static_cast<std::int32_t>(0xC2000000u | color.rgb_value()));
    } else {
        write_bit_short(static_cast<std::int16_t>(static_cast<unsigned>(color_number_for_writing(color)) +
                                                  with_transparency));
    }
    // The transparency word: the one given, else as real drawings store it
    // (and as the layer's transparency item holds it): method byte 2, then
    // the alpha.
    if (word) write_bit_long(static_cast<std::int32_t>(*word));
}

void BitWriter::merge_pending() {
    const std::size_t length = stored_length();
    make_room(kRoom + 1);
    if (byte_pos_ < length) {
        const unsigned keep = (1u << (8 - bit_pos_)) - 1u;
        store_[byte_pos_] = static_cast<std::uint8_t>((store_[byte_pos_] & keep) | pending());
        length_ = length;
    } else {
        if (length < byte_pos_) std::memset(store_.data() + length, 0, byte_pos_ - length);
        store_[byte_pos_] = pending();
        length_ = byte_pos_ + 1;
    }
    // The partial byte is stored: the position is inside the stored bytes
    // until the caller moves it.
    rewound_ = true;
}

void BitWriter::align_to_byte() {
    if (bit_pos_ == 0) return;
    if (rewound_) {
        emit_rewound(pending());
    } else {
        store_[byte_pos_] = pending();
        ++byte_pos_;
        if (store_.size() - byte_pos_ < kRoom) make_room(kRoom);
    }
    bit_pos_ = 0;
    register_ = 0;
    leave_rewound_if_at_end();
}

void BitWriter::flush_pending_byte() {
    if (bit_pos_ == 0) return;
    merge_pending();
    ++byte_pos_;
    bit_pos_ = 0;
    register_ = 0;
    leave_rewound_if_at_end();
}

void BitWriter::set_bit_position(std::uint64_t bit) {
    if (bit_pos_ != 0) merge_pending();
    std::size_t length = stored_length();
    byte_pos_ = static_cast<std::size_t>(bit / 8);
    bit_pos_ = static_cast<unsigned>(bit % 8);
    register_ = 0;
    length_ = length;
    rewound_ = true;
    make_room(kRoom);
    if (length < byte_pos_) {
        // Beyond the end: zero bytes fill the gap.
        std::memset(store_.data() + length, 0, byte_pos_ - length);
        length_ = byte_pos_;
    } else if (bit_pos_ != 0 && byte_pos_ < length) {
        register_ = static_cast<std::uint64_t>(store_[byte_pos_] & ~((1u << (8 - bit_pos_)) - 1u)) << 56;
    }
    leave_rewound_if_at_end();
}

// --- MergedStreamWriter -----------------------------------------------------

MergedStreamWriter::MergedStreamWriter(FormatFamily family, DwgVersion version, Encoding encoding)
    : data(family, version, encoding),
      strings(family, version, encoding),
      handles(family, version, encoding),
      separate_strings(family > FormatFamily::AC18) {}

MergedStreamWriter new_merged_stream_writer(FormatFamily family, DwgVersion version, Encoding encoding) {
    return MergedStreamWriter(family, version, encoding);
}

void MergedStreamWriter::reserve_size_field() {
    size_field_bit = static_cast<std::int64_t>(data.position());
    data.write_raw_long(0);
    size_field_reserved = true;
}

void MergedStreamWriter::clear() {
    data.clear();
    strings.clear();
    handles.clear();
    size_field_bit = -1;
    handle_stream_bit = -1;
    size_field_reserved = false;
    joined_in_place_ = false;
}

namespace {

// The number of bits of the string stream's size after the strings: its
// 16-bit words and the flag bit.
std::uint64_t string_size_bits(std::uint64_t c) {
    return c == 0 ? 1 : c < 0x8000 ? 17 : c < 0x40000000 ? 33 : 49;
}

// Appends bit runs to a byte vector, the highest bit of each byte first.
// Whole bytes go in with one copy when the output is at a byte boundary,
// shifted one by one otherwise.
class BitAppender {
public:
    explicit BitAppender(std::vector<std::uint8_t>& out) : out_(out) {}

    // The bits of a stream: its whole bytes, then the high `extra` bits of
    // its partial byte.
    void stream(const BitWriter& s) {
        bytes(s.bytes().data(), s.byte_pos());
        bits(static_cast<unsigned>(s.pending()) >> (8 - s.bit_pos()), s.bit_pos());
    }
    void bytes(const std::uint8_t* p, std::size_t count) {
        if (used_ == 0) {
            out_.insert(out_.end(), p, p + count);
            return;
        }
        if (count == 0) return;
        // Output byte i takes the low bits of input byte i - 1 (the partial
        // byte for i = 0) and the high bits of input byte i: eight bytes per
        // step as big-endian words, the rest one by one.
        const unsigned shift = used_;
        const std::size_t at = out_.size();
        out_.resize(at + count);
        std::uint8_t* const o = out_.data() + at;
        std::uint64_t carry = static_cast<std::uint64_t>(acc_) << 56;
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= count; i += 8) {
                std::uint64_t x;
                std::memcpy(&x, p + i, 8);
                x = std::byteswap(x);
                const std::uint64_t word = std::byteswap(carry | (x >> shift));
                std::memcpy(o + i, &word, 8);
                carry = x << (64 - shift);
            }
        }
        for (; i < count; ++i) {
            o[i] = static_cast<std::uint8_t>((carry >> 56) | (p[i] >> shift));
            carry = static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[i] << (8 - shift))) << 56;
        }
        acc_ = static_cast<std::uint8_t>(carry >> 56);
    }
    // The low `count` (at most 8) bits of value, the highest first.
    void bits(unsigned value, unsigned count) {
        if (count == 0) return;
        const unsigned free = 8 - used_;
        if (count < free) {
            acc_ = static_cast<std::uint8_t>(acc_ | (value << (free - count)));
            used_ += count;
            return;
        }
        const unsigned rest = count - free;
        out_.push_back(static_cast<std::uint8_t>(acc_ | (value >> rest)));
        acc_ = static_cast<std::uint8_t>(rest ? value << (8 - rest) : 0u);
        used_ = rest;
    }
    void raw_short(std::uint16_t v) {
        bits(v & 0xFFu, 8);
        bits(v >> 8, 8);
    }
    // Stores the partial byte, its unused bits 0.
    void finish() {
        if (used_ != 0) out_.push_back(acc_);
        used_ = 0;
        acc_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint8_t acc_ = 0;
    unsigned used_ = 0;
};

// Bytes written past the position: the stream was rewound into its bytes.
bool rewound(const BitWriter& s) { return s.bytes().size() != s.byte_pos(); }

}  // namespace

std::size_t MergedStreamWriter::close_streams() {
    if (rewound(data) || rewound(strings) || rewound(handles)) {
        joined_in_place_ = true;
        return merge_streams_in_place().size();
    }
    // The same steps on `data` as merge_streams_in_place up to the joining:
    // the size field is written in place and the position left at the end
    // of the data bits (at the next byte boundary when no size field was
    // written and the strings stay in `data`).
    const std::uint64_t b = data.position();
    const std::uint64_t c = strings.position();
    data.align_to_byte();
    if (size_field_reserved && size_field_bit >= 0) {
        const std::uint64_t size = separate_strings ? b + c + string_size_bits(c) : b;
        data.set_bit_position(static_cast<std::uint64_t>(size_field_bit));
        data.write_raw_long(static_cast<std::uint32_t>(size));
        data.set_bit_position(b);
    }
    if (separate_strings) data.set_bit_position(b);
    const std::uint64_t handles_at = separate_strings ? b + c + string_size_bits(c) : data.position();
    handle_stream_bit = static_cast<std::int64_t>(handles_at);
    const std::uint64_t handle_bits = (handles.position() + 7) / 8 * 8;
    return static_cast<std::size_t>((handles_at + handle_bits + 7) / 8);
}

void MergedStreamWriter::append_joined(std::vector<std::uint8_t>& out) const {
    if (joined_in_place_) {
        out.insert(out.end(), data.bytes().begin(), data.bytes().end());
        return;
    }
    BitAppender a(out);
    a.stream(data);
    if (separate_strings) {
        const std::uint64_t c = strings.position();
        if (c == 0) {
            a.bits(0, 1);
        } else {
            a.stream(strings);
            if (c > 0x3FFFFFFF) a.raw_short(static_cast<std::uint16_t>(c >> 30));
            if (c > 0x7FFF)
                a.raw_short(static_cast<std::uint16_t>(((c >> 15) & 0x7FFF) | (c > 0x3FFFFFFF ? 0x8000 : 0)));
            a.raw_short(static_cast<std::uint16_t>((c & 0x7FFF) | (c > 0x7FFF ? 0x8000 : 0)));
            a.bits(1, 1);
        }
    }
    a.stream(handles);
    // The handle stream ends on a byte boundary of its own; the bits up to it
    // are zero, as are those up to the end of the record's last byte.
    a.bits(0, static_cast<unsigned>((8 - handles.bit_pos()) % 8));
    a.finish();
}

std::vector<std::uint8_t> MergedStreamWriter::merge_streams() {
    (void)merge_streams_in_place();
    return data.take_buffer();
}

std::span<const std::uint8_t> MergedStreamWriter::merge_streams_in_place() {
    const std::uint64_t b = data.position();
    const std::uint64_t c = strings.position();
    data.align_to_byte();
    if (size_field_reserved && size_field_bit >= 0) {
        std::uint64_t size = b;
        if (separate_strings) size = b + c + string_size_bits(c);
        data.set_bit_position(static_cast<std::uint64_t>(size_field_bit));
        data.write_raw_long(static_cast<std::uint32_t>(size));
        data.set_bit_position(b);
    }
    if (separate_strings) {
        data.set_bit_position(b);
        if (c == 0) {
            data.write_bit(false);
        } else {
            strings.align_to_byte();
            data.write_raw_bytes(strings.bytes());
            data.align_to_byte();
            data.set_bit_position(b + c);
            if (c > 0x3FFFFFFF) data.write_raw_short(static_cast<std::uint16_t>(c >> 30));
            if (c > 0x7FFF)
                data.write_raw_short(static_cast<std::uint16_t>(((c >> 15) & 0x7FFF) | (c > 0x3FFFFFFF ? 0x8000 : 0)));
            data.write_raw_short(static_cast<std::uint16_t>((c & 0x7FFF) | (c > 0x7FFF ? 0x8000 : 0)));
            data.write_bit(true);
        }
    }
    handles.align_to_byte();
    handle_stream_bit = static_cast<std::int64_t>(data.position());
    data.write_raw_bytes(handles.bytes());
    data.align_to_byte();
    return data.bytes();
}

// --- HeaderStreamWriter -----------------------------------------------------

BitWriter& HeaderStreamWriter::data_writer() {
    if (auto* m = merged()) return m->data;
    return std::get<BitWriter>(writer_);
}

BitWriter& HeaderStreamWriter::text_writer() {
    if (auto* m = merged()) return m->text_writer();
    return std::get<BitWriter>(writer_);
}

BitWriter& HeaderStreamWriter::handle_writer() {
    if (auto* m = merged()) return m->handles;
    return std::get<BitWriter>(writer_);
}

HeaderStreamWriter new_header_stream_writer(FormatFamily family, DwgVersion version, Encoding encoding) {
    if (family >= FormatFamily::AC21) return HeaderStreamWriter(MergedStreamWriter(family, version, encoding));
    return HeaderStreamWriter(BitWriter(family, version, encoding));
}

// --- modular numbers --------------------------------------------------------

std::size_t put_modular_char(std::uint8_t* out, std::uint64_t value) {
    std::size_t n = 0;
    while (value > 0x7F) {
        out[n++] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<std::uint8_t>(value);
    return n;
}

std::size_t put_signed_modular_char(std::uint8_t* out, std::int64_t value) {
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t n = 0;
    while (magnitude > 0x3F) {
        out[n++] = static_cast<std::uint8_t>((magnitude & 0x7F) | 0x80);
        magnitude >>= 7;
    }
    out[n++] = static_cast<std::uint8_t>(magnitude | (negative ? 0x40u : 0u));
    return n;
}

void write_modular_char(std::vector<std::uint8_t>& out, std::uint64_t value) {
    std::uint8_t b[kMaxModularCharBytes];
    out.insert(out.end(), b, b + put_modular_char(b, value));
}

void write_signed_modular_char(std::vector<std::uint8_t>& out, std::int64_t value) {
    std::uint8_t b[kMaxModularCharBytes];
    out.insert(out.end(), b, b + put_signed_modular_char(b, value));
}

void write_modular_short(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value > 0x7FFF) {
        const auto word = static_cast<std::uint16_t>((value & 0x7FFF) | 0x8000);
        out.push_back(static_cast<std::uint8_t>(word));
        out.push_back(static_cast<std::uint8_t>(word >> 8));
        value >>= 15;
    }
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace tessark
