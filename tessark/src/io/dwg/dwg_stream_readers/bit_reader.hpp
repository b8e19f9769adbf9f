#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"

namespace tessark {

// The bytes of a section or record, shared read-only by every reader over them.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

SharedBytes share_bytes(std::vector<std::uint8_t> bytes);

// The layout family of a version for the bit streams; an unknown version
// counts as AC15.
FormatFamily stream_format_family(DwgVersion version);

// An entity colour with its transparency and colour-book flag.
struct EncColor {
    Color color;
    std::uint8_t transparency = 0;
    bool has_color_book = false;
    // The stored transparency word where `transparency` does not give it
    // back (a transparency by block or by layer, another method byte).
    std::optional<std::uint32_t> transparency_word;
    bool operator==(const EncColor&) const = default;
};

// A handle reference with the reference code it was stored with.
struct HandleReference {
    std::uint8_t code = 0;
    Handle handle = 0;
    bool operator==(const HandleReference&) const = default;
};

// Reader of a DWG bit stream. Bits are taken from the most significant end of
// each byte first; multi-byte raw values are little-endian.
//
// The reader never fails and never touches memory outside its data: whatever
// lies at or beyond `end` reads as zero bits. Positions keep counting past the
// end (the fetch index `byte_pos` itself stops at `end`), so a position saved
// past the end and restored later still reads zeros.
class BitReader {
public:
    BitReader() = default;
    BitReader(SharedBytes data, std::size_t end, DwgVersion version, Encoding encoding);
    // A reader over bytes that someone else holds (a record inside its
    // section): they must outlive the reader and its copies.
    BitReader(std::span<const std::uint8_t> borrowed, DwgVersion version, Encoding encoding);

    // --- state --------------------------------------------------------------
    // The bytes read: positions count from their start.
    std::span<const std::uint8_t> bytes() const { return {bytes_, end_}; }
    std::size_t end() const { return end_; }
    std::size_t byte_pos() const { return byte_pos_; }
    std::uint8_t bit_shift() const { return bit_shift_; }
    std::uint8_t current_byte() const { return current_byte_; }
    DwgVersion version() const { return version_; }
    FormatFamily format_family() const { return format_family_; }
    Encoding encoding() const { return encoding_; }
    std::int64_t string_bit_pos() const { return string_bit_pos_; }
    std::int64_t string_end_bit() const { return string_end_bit_; }
    bool no_string_stream() const { return no_string_stream_; }
    void set_string_bit_pos(std::int64_t p) { string_bit_pos_ = p; }

    // The current bit position, counted from the start of the data.
    std::uint64_t position() const {
        const std::uint64_t fetched = static_cast<std::uint64_t>(byte_pos_) + overrun_;
        return bit_shift_ == 0 ? fetched * 8 : fetched * 8 - 8 + bit_shift_;
    }
    // Moves to an absolute bit position.
    void set_position(std::uint64_t bit);
    // True once a read has reached beyond the data.
    bool is_past_end() const { return overrun_ != 0; }
    // Bits left before the end of the data (0 past it).
    std::uint64_t remaining_bits() const {
        const std::uint64_t p = position(), e = static_cast<std::uint64_t>(end_) * 8;
        return p < e ? e - p : 0;
    }

    // --- bits and raw values -----------------------------------------------
    bool read_bit() {
        if (bit_shift_ == 0) fetch();
        const bool bit = ((current_byte_ >> (7 - bit_shift_)) & 1u) != 0;
        bit_shift_ = static_cast<std::uint8_t>((bit_shift_ + 1) & 7);
        return bit;
    }
    std::uint8_t read_bit_pair() { return read_small(2); }
    // Up to eight bits, the first read as the highest.
    std::uint8_t read_bits(unsigned count) { return count == 0 ? 0 : read_small(count > 8 ? 8 : count); }
    std::uint8_t read_raw_char() { return read_small(8); }
    std::uint16_t read_raw_short() {
        std::uint8_t b[2];
        read_raw_into(b, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t read_raw_long() {
        std::uint8_t b[4];
        read_raw_into(b, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    double read_raw_double() {
        if (overrun_ == 0) {
            const std::size_t next = bit_shift_ != 0 ? byte_pos_ - 1 : byte_pos_;
            if (end_ - next >= 9) {
                std::uint64_t v = load_big_endian(bytes_ + next);
                if (bit_shift_ != 0) v = (v << bit_shift_) | (bytes_[next + 8] >> (8 - bit_shift_));
                skip_to(static_cast<std::uint64_t>(next) * 8 + bit_shift_ + 64);
                return std::bit_cast<double>(std::byteswap(v));
            }
        }
        std::uint8_t b[8];
        read_raw_into(b, 8);
        return double_from_le(b);
    }
    // n bytes at the current bit position; bytes not wholly inside the data are
    // 0. The result has n bytes unless n reaches more than
    // kRawBytesPastEndSlack bytes beyond the data: then it holds only the
    // bytes left and the reader is past its end, so no count read from a file
    // sizes an allocation beyond the data.
    static constexpr std::size_t kRawBytesPastEndSlack = 16;
    std::vector<std::uint8_t> read_raw_bytes(std::size_t n);
    // The same into a caller's buffer.
    void read_raw_into(std::uint8_t* out, std::size_t n) {
        // n - 1 wraps for n = 0, which the slow path handles.
        if (n - 1 < end_ - byte_pos_) {
            const std::uint8_t* src = bytes_ + byte_pos_;
            if (bit_shift_ == 0) {
                std::memcpy(out, src, n);
            } else {
                const unsigned s = bit_shift_;
                unsigned previous = current_byte_;
                for (std::size_t i = 0; i < n; ++i) {
                    out[i] = static_cast<std::uint8_t>((previous << s) | (src[i] >> (8 - s)));
                    previous = src[i];
                }
            }
            byte_pos_ += n;
            current_byte_ = src[n - 1];
            return;
        }
        read_raw_slow(out, n);
    }

    // --- compressed numbers ------------------------------------------------
    std::int16_t read_bit_short() {
        Window w;
        if (peek(w)) {
            // Branch-free: the code picks the value and the length.
            static constexpr std::uint8_t kLength[4] = {18, 10, 2, 2};
            const auto code = static_cast<unsigned>(w.bits >> 62);
            const unsigned b0 = window_byte(w, 0);
            const unsigned values[4] = {b0 | (window_byte(w, 1) << 8), b0, 0u, 256u};
            skip_to(w.at + kLength[code]);
            return static_cast<std::int16_t>(values[code]);
        }
        switch (read_small(2)) {
            case 0: return static_cast<std::int16_t>(read_raw_short());
            case 1: return static_cast<std::int16_t>(read_raw_char());
            case 2: return 0;
            default: return 256;
        }
    }
    std::int32_t read_bit_long() {
        Window w;
        if (peek(w)) {
            static constexpr std::uint8_t kLength[4] = {34, 10, 2, 2};
            const auto code = static_cast<unsigned>(w.bits >> 62);
            const std::uint32_t b0 = window_byte(w, 0);
            const std::uint32_t values[4] = {
                b0 | (window_byte(w, 1) << 8) | (window_byte(w, 2) << 16) | (window_byte(w, 3) << 24), b0, 0u, 0u};
            skip_to(w.at + kLength[code]);
            return static_cast<std::int32_t>(values[code]);
        }
        switch (read_small(2)) {
            case 0: return static_cast<std::int32_t>(read_raw_long());
            case 1: return static_cast<std::int32_t>(read_raw_char());
            default: return 0;
        }
    }
    std::uint64_t read_bit_long_long();
    double read_bit_double() {
        Window w;
        if (peek(w)) {
            skip_to(w.at + 2);
            const auto code = static_cast<unsigned>(w.bits >> 62);
            if (code == 0) return read_raw_double();
            return code == 1 ? 1.0 : 0.0;
        }
        switch (read_small(2)) {
            case 0: return read_raw_double();
            case 1: return 1.0;
            default: return 0.0;
        }
    }
    double read_bit_double_default(double default_value);
    Vector2 read_2raw_double() {
        const double x = read_raw_double();
        return {x, read_raw_double()};
    }
    Vector2 read_2bit_double() {
        const double x = read_bit_double();
        return {x, read_bit_double()};
    }
    Vector3 read_3bit_double() {
        const double x = read_bit_double();
        const double y = read_bit_double();
        return {x, y, read_bit_double()};
    }
    Vector3 read_extrusion();
    double read_bit_thickness();
    std::uint16_t read_object_type();

    // --- handles -------------------------------------------------------------
    Handle read_handle_reference(Handle base) {
        Window w;
        if (peek(w)) {
            const auto first = static_cast<unsigned>(w.bits >> 56);
            const unsigned code = first >> 4, counter = first & 0x0Fu;
            if (counter <= 6) {
                // What each code does: 0 the value itself, 1 base + 1, 2 base - 1,
                // 3 base + value, 4 base - value, 5 no handle.
                static constexpr std::uint8_t kKind[16] = {0, 0, 0, 0, 0, 0, 1, 5, 2, 5, 3, 5, 4, 5, 5, 5};
                static constexpr bool kHasValue[6] = {true, false, false, true, true, false};
                const std::uint64_t value = counter == 0 ? 0 : (w.bits << 8) >> (64 - 8 * counter);
                const unsigned kind = kKind[code];
                const Handle results[6] = {value, base + 1, base - 1, base + value, base - value, 0};
                skip_to(w.at + 8 + (kHasValue[kind] ? 8 * counter : 0));
                return results[kind];
            }
        }
        return read_handle_reference_with_code(base).handle;
    }
    HandleReference read_handle_reference_with_code(Handle base);
    // The value of min(n, 8) bytes, most significant first.
    std::uint64_t read_handle_counter(unsigned n);

    // --- texts and colours ---------------------------------------------------
    std::string read_text();
    Color read_cmc_color();
    EncColor read_enc_color();

    // --- string stream -------------------------------------------------------
    // Finds the string data from the position of the stream's flag bit (the end
    // of the object data minus one) and moves there; returns its start, or the
    // flag position when there are no strings.
    std::int64_t locate_string_stream(std::int64_t flag_bit);
    bool read_string_stream_bit();

private:
    // Fast paths: the next bits of the stream, taken eight bytes at a time
    // while at least eight bytes of data remain from the byte that holds the
    // next bit. The window's top bit is the next bit; at least 57 are valid.
    struct Window {
        std::uint64_t bits;
        std::uint64_t at;  // bit position of the top bit
    };
    bool peek(Window& w) const {
        if (overrun_ != 0) return false;
        const std::size_t next = bit_shift_ != 0 ? byte_pos_ - 1 : byte_pos_;
        if (end_ - next < 8) return false;
        w.bits = load_big_endian(bytes_ + next) << bit_shift_;
        w.at = static_cast<std::uint64_t>(next) * 8 + bit_shift_;
        return true;
    }
    static std::uint64_t load_big_endian(const std::uint8_t* p) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
        return v;
    }
    // Byte i of the window after its two-bit code.
    static unsigned window_byte(const Window& w, unsigned i) {
        return static_cast<unsigned>((w.bits >> (54 - 8 * i)) & 0xFFu);
    }
    // Moves to a bit inside the window (never past the data).
    // The byte holding the bit before `bit` is the one fetched last.
    void skip_to(std::uint64_t bit) {
        bit_shift_ = static_cast<std::uint8_t>(bit & 7);
        byte_pos_ = static_cast<std::size_t>((bit + 7) >> 3);
        current_byte_ = bytes_[byte_pos_ - 1];
    }

    static double double_from_le(const std::uint8_t* b) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    void fetch() {
        if (byte_pos_ < end_) {
            current_byte_ = bytes_[byte_pos_++];
        } else {
            current_byte_ = 0;
            ++overrun_;
        }
    }
    std::uint8_t read_small(unsigned k) {
        if (bit_shift_ == 0) {
            fetch();
            bit_shift_ = static_cast<std::uint8_t>(k & 7);
            return static_cast<std::uint8_t>(current_byte_ >> (8 - k));
        }
        const unsigned available = 8u - bit_shift_;
        if (k <= available) {
            const unsigned value = (current_byte_ >> (available - k)) & ((1u << k) - 1u);
            bit_shift_ = static_cast<std::uint8_t>((bit_shift_ + k) & 7);
            return static_cast<std::uint8_t>(value);
        }
        const unsigned high = current_byte_ & ((1u << available) - 1u);
        fetch();
        const unsigned rest = k - available;
        bit_shift_ = static_cast<std::uint8_t>(rest);
        return static_cast<std::uint8_t>((high << rest) | (current_byte_ >> (8 - rest)));
    }
    void read_raw_slow(std::uint8_t* out, std::size_t n);
    std::string read_text_here();
    std::string read_utf16_text_here();

    SharedBytes data_;  // null when the bytes are borrowed
    const std::uint8_t* bytes_ = nullptr;
    std::size_t end_ = 0;
    std::size_t byte_pos_ = 0;
    // Bytes fetched beyond the end: they read as zeros but still count in the
    // position.
    std::uint64_t overrun_ = 0;
    std::int64_t string_bit_pos_ = -1;
    std::int64_t string_end_bit_ = -1;
    Encoding encoding_ = Encoding::Windows1252;
    std::uint8_t bit_shift_ = 0;
    std::uint8_t current_byte_ = 0;
    DwgVersion version_ = DwgVersion::Unknown;
    FormatFamily format_family_ = FormatFamily::AC15;
    bool no_string_stream_ = false;
};

// A reader at bit 0 over the first `end` bytes of `data` (at most its size).
BitReader new_bit_reader(SharedBytes data, std::size_t end, DwgVersion version, Encoding encoding);

// Decodes a run of text bytes: a leading byte-order mark (EF BB BF, FF FE,
// FE FF) selects its encoding and is dropped, else `encoding` applies.
// Malformed input becomes U+FFFD; U+0000 characters stay. Escapes of
// characters the code page lacks are resolved (resolve_unicode_escapes).
std::string decode_text_bytes(Encoding encoding, std::span<const std::uint8_t> bytes);

// A file before AC1021 holds a character that its code page lacks as the
// escape "\U+XXXX" (four hexadecimal digits, one UTF-16 unit; a character
// beyond U+FFFF as the escapes of its two surrogates), which CAD programs
// show as that character: each such escape becomes the character. A
// backslash written twice ("\\", an MTEXT backslash) escapes nothing; an
// escape of U+0000 or of a lone surrogate stays as written.
std::string resolve_unicode_escapes(std::string text);

// Colour words of the full CMC form and of the AC15 colour number.
Color color_from_cmc_word(std::uint32_t word);

// A cursor that reads single bytes at any bit offset of a borrowed slice.
struct BitCursor {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    std::uint64_t bit_pos = 0;
    // The 8 bits at the cursor (bits beyond the slice are 0); advances by 8.
    std::uint8_t read_byte_at_bit();
};

// Modular numbers: byte-aligned, read byte by byte from a buffer at `pos`,
// which advances past what was read and never beyond the buffer. Groups that
// would not fit a 64-bit value end the number.
std::uint64_t read_modular_char(std::span<const std::uint8_t> bytes, std::size_t& pos);
std::int64_t read_signed_modular_char(std::span<const std::uint8_t> bytes, std::size_t& pos);
std::uint64_t read_modular_short(std::span<const std::uint8_t> bytes, std::size_t& pos);

}  // namespace tessark
