/*
 * Decodes the bit-packed primitives of a DWG stream: raw bytes at any bit offset, compact numbers,
 * handles, colours and text. A BitReader keeps its place in byte_pos_, bit_shift_ and
 * current_byte_, and counts in overrun_ how far it has run past end_, where raw bytes read as
 * zeros. Many layouts depend on version_, so a reader built with the wrong version loses step with
 * the stream. From AC1021 on, text can come from a string stream with its own cursor;
 * locate_string_stream must run before read_text can draw from there. The modular number functions
 * at the end work on plain byte spans and advance the caller's position.
 */
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

#include <algorithm>

#include "platform/encoding.hpp"

namespace tessark {

// Moving the vector into a shared constant block lets several readers hold the same bytes without
// copying them.
SharedBytes share_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// A version without a family of its own falls back to AC15, so a reader has a usable layout.
FormatFamily stream_format_family(DwgVersion version) {
    auto family = format_family_of(version);
    return family ? *family : FormatFamily::AC15;
}

// The parameter is already moved from when the body runs, so the body tests and reads data_. The
// end is clamped to the block: an end of 500 over 200 bytes becomes 200.
BitReader::BitReader(SharedBytes data, std::size_t end, DwgVersion version, Encoding encoding)
    : data_(std::move(data)), encoding_(encoding), version_(version), format_family_(stream_format_family(version)) {
    if (data_) {
        bytes_ = data_->data();
        end_ = std::min(end, data_->size());
    }
}

// Nothing is owned here: data_ stays empty, and the caller must keep the borrowed bytes alive as
// long as the reader is used.
BitReader::BitReader(std::span<const std::uint8_t> borrowed, DwgVersion version, Encoding encoding)
    : bytes_(borrowed.data()),
      end_(borrowed.size()),
      encoding_(encoding),
      version_(version),
      format_family_(stream_format_family(version)) {}

BitReader new_bit_reader(SharedBytes data, std::size_t end, DwgVersion version, Encoding encoding) {
    return BitReader(std::move(data), end, version, encoding);
}

// Seeks to an absolute bit, also beyond the data. With end_ 10, bit 99 is byte 12 and shift 3, so
// byte_pos_ stops at 10 and overrun_ becomes 2. A position exactly at the end counts as no
// overrun.
void BitReader::set_position(std::uint64_t bit) {
    const std::uint64_t byte = bit / 8;
    const auto shift = static_cast<std::uint8_t>(bit % 8);
    if (byte <= end_) {
        byte_pos_ = static_cast<std::size_t>(byte);
        overrun_ = 0;
    } else {
        byte_pos_ = end_;
        overrun_ = byte - end_;
    }
    bit_shift_ = shift;
    // Inside a byte, reads take their first bits from current_byte_, so it has to be loaded before
    // the next read.
    if (shift != 0) fetch();
}

// Copies n bytes from the current bit offset. At a nonzero shift current_byte_ is the byte already
// entered and byte_pos_ points to the one after it, so each output byte joins the low bits of one
// with the high bits of the next. With shift 3, 0xB5 followed by 0xC0 gives 0xA8 | 0x06 = 0xAE.
void BitReader::read_raw_slow(std::uint8_t* out, std::size_t n) {
    if (n == 0) return;
    // The subtraction cannot wrap, because set_position and this function keep byte_pos_ at or
    // below end_.
    const std::size_t m = std::min(n, end_ - byte_pos_);
    const std::uint8_t* src = bytes_ + byte_pos_;
    if (bit_shift_ == 0) {
        if (m > 0) std::memcpy(out, src, m);
    } else {
        const unsigned s = bit_shift_;
        unsigned previous = current_byte_;
        for (std::size_t i = 0; i < m; ++i) {
            const unsigned b = src[i];
            out[i] = static_cast<std::uint8_t>((previous << s) | (b >> (8 - s)));
            previous = b;
        }
    }
    byte_pos_ += m;
    // The last byte taken still holds the unread low bits that the next unaligned read starts
    // with.
    if (m > 0) current_byte_ = src[m - 1];
    if (m < n) {
        // The bytes that reach past the end read as zeros; so does whatever
        // of the last data byte a following read would take.
        std::memset(out + m, 0, n - m);
        overrun_ += n - m;
        current_byte_ = 0;
    }
}

std::vector<std::uint8_t> BitReader::read_raw_bytes(std::size_t n) {
    // The allocation is bounded by what the data still holds: a count far
    // beyond it (a damaged length word) gives the bytes left, and the reader
    // ends up past its end. A read that runs off the end by a few bytes
    // still gives all n, the missing ones as 0.
    const std::uint64_t left = (remaining_bits() + 7) / 8;
    if (n > left + kRawBytesPastEndSlack) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
        read_raw_into(bytes.data(), bytes.size());
        // Reading just the bytes left may stop at the end without an overrun. Moving one byte past
        // it sets overrun_ to 1, so the shortened result can be told from a complete one.
        set_position(static_cast<std::uint64_t>(end_) * 8 + 8);
        return bytes;
    }
    std::vector<std::uint8_t> bytes(n);
    read_raw_into(bytes.data(), n);
    return bytes;
}

// A three-bit count, 0 to 7, is followed by that many bytes, lowest first. Count 2 with bytes 34
// 12 gives 0x1234; count 0 gives 0 and takes no bytes.
std::uint64_t BitReader::read_bit_long_long() {
    const unsigned count = read_small(3);
    std::uint8_t b[8] = {};
    read_raw_into(b, count);
    std::uint64_t value = 0;
    for (unsigned i = count; i-- > 0;) value = (value << 8) | b[i];
    return value;
}

// Reads a double stored as a patch on a default. Code 0 keeps the default, code 3 replaces it,
// code 1 replaces its four lowest bytes and code 2 its six lowest. The top two bytes, with sign
// and exponent, therefore come from the default in codes 1 and 2.
double BitReader::read_bit_double_default(double default_value) {
    const unsigned code = read_small(2);
    if (code == 3) return read_raw_double();
    if (code == 0) return default_value;
    std::uint8_t b[8];
    std::uint64_t bits;
    std::memcpy(&bits, &default_value, sizeof bits);
    // Shifting lays the default out lowest byte first on any host, which is the order the patches
    // and double_from_le expect.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    if (code == 1) {
        read_raw_into(b, 4);
    } else {
        // In the stream, bytes 4 and 5 come before bytes 0 to 3, so these two reads cannot be
        // swapped.
        read_raw_into(b + 4, 2);
        read_raw_into(b, 4);
    }
    return double_from_le(b);
}

// From AC1015 on, a set bit stands for the direction (0, 0, 1) and no coordinates follow. The
// version test must come first, since older streams have no such bit to consume.
Vector3 BitReader::read_extrusion() {
    if (version_ >= DwgVersion::AC1015 && read_bit()) return {0.0, 0.0, 1.0};
    return read_3bit_double();
}

// The same scheme as in read_extrusion: a set bit means thickness 0 with no number after it.
double BitReader::read_bit_thickness() {
    if (version_ >= DwgVersion::AC1015 && read_bit()) return 0.0;
    return read_bit_double();
}

// After AC1021 a two-bit code selects the width: a byte for 0 to 255, a byte offset by 0x1F0 for
// 0x1F0 to 0x2EF, otherwise a full short. Code 1 with byte 0x10 gives 0x200.
std::uint16_t BitReader::read_object_type() {
    if (version_ <= DwgVersion::AC1021) return static_cast<std::uint16_t>(read_bit_short());
    switch (read_small(2)) {
        case 0: return read_raw_char();
        case 1: return static_cast<std::uint16_t>(read_raw_char() + 0x1F0);
        default: return read_raw_short();
    }
}

// Handle bytes come highest first, unlike those of read_bit_long_long: 01 2C gives 300. The count
// is a nibble and could reach 15, so it is capped at the eight bytes that the buffer and the value
// can hold.
std::uint64_t BitReader::read_handle_counter(unsigned n) {
    const unsigned count = std::min(n, 8u);
    std::uint8_t b[8];
    read_raw_into(b, count);
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) value = (value << 8) | b[i];
    return value;
}

// The first byte holds the code in its high nibble and the byte count in its low one. Codes 0 to 5
// carry the handle itself; 6, 8, A and C are relative to base. With base 0x50, bytes A1 03 give
// 0x53 and C1 03 give 0x4D. Callers get the resolved handle along with the code as read.
HandleReference BitReader::read_handle_reference_with_code(Handle base) {
    const std::uint8_t first = read_raw_char();
    const auto code = static_cast<std::uint8_t>(first >> 4);
    const unsigned counter = first & 0x0Fu;
    switch (code) {
        case 0x0:
        case 0x1:
        case 0x2:
        case 0x3:
        case 0x4:
        case 0x5: return {code, read_handle_counter(counter)};
        // Codes 6 and 8 mean the next and the previous handle, so no counter bytes are read for
        // them.
        case 0x6: return {code, base + 1};
        case 0x8: return {code, base - 1};
        case 0xA: return {code, base + read_handle_counter(counter)};
        case 0xC: return {code, base - read_handle_counter(counter)};
        default: return {code, 0};
    }
}

namespace {

// Gathers the bits of all bytes and tests the top one once at the end; empty input counts as
// ASCII.
bool is_ascii(std::span<const std::uint8_t> bytes) {
    std::uint8_t any = 0;
    for (std::uint8_t b : bytes) any |= b;
    return (any & 0x80u) == 0;
}

// In UTF-16 even plain letters take two bytes, so bytes below 0x80 cannot be used as text
// directly.
bool ascii_compatible(Encoding e) { return e != Encoding::Utf16LE && e != Encoding::Utf16BE; }

// Removes NULs anywhere in the text, not only at its end.
void remove_nul(std::string& text) { std::erase(text, '\0'); }

// The bytes of one text: short texts stay on the stack.
class TextBuffer {
public:
    // Up to 256 bytes use the local array, which is not initialised; the caller must fill it
    // before reading.
    explicit TextBuffer(std::size_t n) {
        if (n > sizeof local_) heap_.resize(n);
    }
    // The pointer may lead into the object itself, so it is valid only while the buffer lives.
    std::uint8_t* data() { return heap_.empty() ? local_ : heap_.data(); }

private:
    std::uint8_t local_[256];
    std::vector<std::uint8_t> heap_;
};

}  // namespace

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The UTF-16 unit of the escape "\U+XXXX" at text[i], or -1.
long escape_unit_at(std::string_view text, std::size_t i) {
    // An escape takes seven characters. The caller must pass i no larger than the text's size, or
    // the unsigned subtraction would wrap and let the indexing run outside the text.
    if (text.size() - i < 7 || text[i] != '\\' || text[i + 1] != 'U' || text[i + 2] != '+') return -1;
    long unit = 0;
    for (std::size_t k = 3; k < 7; ++k) {
        const int d = hex_digit(text[i + k]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

}  // namespace

// Replaces escapes by the UTF-8 of their characters and copies the rest. A doubled backslash is
// copied as two characters, so text that escapes its backslash comes out unchanged.
std::string resolve_unicode_escapes(std::string text) {
    if (text.find("\\U+") == std::string::npos) return text;
    // From the first backslash, so that one written twice is seen as such.
    std::size_t i = text.find('\\');
    std::string out(text, 0, i);
    out.reserve(text.size());
    while (i < text.size()) {
        if (text[i] != '\\') {
            out.push_back(text[i++]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            // An escaped backslash: what follows it is text.
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        const long unit = escape_unit_at(text, i);
        if (unit > 0 && (unit < 0xD800 || unit > 0xDFFF)) {
            platform::append_utf8(out, static_cast<char32_t>(unit));
            i += 7;
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate counts only if a low one follows at once as an escape of its own.
            // D83D and DE00 combine to 0x10000 + 0xF400 + 0x200 = 0x1F600, and both escapes, 14
            // characters, are consumed.
            const long low = i + 7 < text.size() ? escape_unit_at(text, i + 7) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                platform::append_utf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 14;
                continue;
            }
        }
        // Not an escape, or one of U+0000 or of a lone surrogate: kept as written.
        out.push_back(text[i++]);
    }
    return out;
}

// A byte order mark overrides the given encoding and is cut off before decoding. ASCII bytes skip
// the conversion, but every path still resolves escapes.
std::string decode_text_bytes(Encoding encoding, std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return resolve_unicode_escapes(platform::decode(Encoding::Utf8, bytes.subspan(3)));
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return resolve_unicode_escapes(platform::decode(Encoding::Utf16LE, bytes.subspan(2)));
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return resolve_unicode_escapes(platform::decode(Encoding::Utf16BE, bytes.subspan(2)));
    if (ascii_compatible(encoding) && is_ascii(bytes))
        return resolve_unicode_escapes(std::string(bytes.begin(), bytes.end()));
    return resolve_unicode_escapes(platform::decode(encoding, bytes));
}

// The length counts bytes, and zero or less gives an empty string. NULs are removed only after
// decoding, since a zero byte can be half of a UTF-16 unit.
std::string BitReader::read_text_here() {
    const std::int16_t length = read_bit_short();
    if (length <= 0) return {};
    const auto n = static_cast<std::size_t>(length);
    TextBuffer buffer(n);
    read_raw_into(buffer.data(), n);
    std::string text = decode_text_bytes(encoding_, {buffer.data(), n});
    remove_nul(text);
    return text;
}

// The count is in 16-bit units, so twice as many bytes are read, low byte first. Zero units are
// dropped, and pure ASCII is narrowed directly without the converter.
std::string BitReader::read_utf16_text_here() {
    const std::int16_t count = read_bit_short();
    if (count <= 0) return {};
    const auto n = static_cast<std::size_t>(count);
    TextBuffer storage(2 * n);
    std::uint8_t* buffer = storage.data();
    read_raw_into(buffer, 2 * n);
    std::u16string units;
    units.reserve(n);
    bool ascii = true;
    for (std::size_t i = 0; i < n; ++i) {
        const auto unit = static_cast<char16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
        if (unit == 0) continue;
        ascii = ascii && unit < 0x80;
        units.push_back(unit);
    }
    if (ascii) {
        std::string text(units.size(), '\0');
        for (std::size_t i = 0; i < units.size(); ++i) text[i] = static_cast<char>(units[i]);
        return text;
    }
    return platform::utf16_to_utf8(units);
}

// A negative string_bit_pos_ means that text lies in place. Otherwise the reader jumps to the
// string cursor, reads, stores the advanced cursor and returns, so the main position does not
// move.
std::string BitReader::read_text() {
    if (version_ < DwgVersion::AC1021) return read_text_here();
    if (string_bit_pos_ < 0) return read_utf16_text_here();
    const std::uint64_t saved = position();
    set_position(static_cast<std::uint64_t>(string_bit_pos_));
    std::string text = read_utf16_text_here();
    string_bit_pos_ = static_cast<std::int64_t>(position());
    set_position(saved);
    return text;
}

// The two exact words must be tested first: both have bit 24 clear and would otherwise turn into
// black. 0xC3000007 has that bit set and gives index 7; 0xC2FF8000 gives RGB 255, 128, 0.
Color color_from_cmc_word(std::uint32_t word) {
    if (word == 0xC0000000u) return Color::by_layer();
    if (word == 0xC8000000u) return Color::none();
    if (word & 0x01000000u) {
        const auto index = static_cast<std::uint8_t>(word & 0xFFu);
        return index == 0 ? Color::by_block() : Color::index(index);
    }
    return Color::rgb(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                      static_cast<std::uint8_t>(word));
}

Color BitReader::read_cmc_color() {
    if (version_ < DwgVersion::AC1018) return color_from_index(read_bit_short());
    // From AC1018 on the colour comes from the long word; this short is read only to step over it.
    read_bit_short();
    const auto word = static_cast<std::uint32_t>(read_bit_long());
    const std::uint8_t flags = read_raw_char();
    // The texts are not kept, but they must be read so that later reads, including those from the
    // string stream, start in the right place.
    if (flags & 1u) read_text();
    if (flags & 2u) read_text();
    return color_from_cmc_word(word);
}

// The flags word decides what follows, so the order of reads is fixed: colour word first, then
// transparency. Zero flags mean by-block with nothing after them.
EncColor BitReader::read_enc_color() {
    if (version_ < DwgVersion::AC1018) return {color_from_index(read_bit_short()), 0, false};
    const auto flags = static_cast<std::uint16_t>(read_bit_short());
    if (flags == 0) return {Color::by_block(), 0, false};
    EncColor result;
    // Bit 0x4000 takes precedence over 0x8000: the colour is then the number in the low 12 bits
    // and no colour word is read. Flags 0x2005 give index 5, followed by a transparency word.
    if ((flags & 0x4000u) || !(flags & 0x8000u)) {
        const unsigned number = flags & 0x0FFFu;
        if (number == 0) result.color = Color::by_block();
        else if (number == 256) result.color = Color::by_layer();
        else if (number == 257) result.color = Color::none();
        else if (number <= 255) result.color = Color::index(static_cast<std::uint8_t>(number));
        else result.color = Color::index(7);
    } else {
        const auto word = static_cast<std::uint32_t>(read_bit_long());
        if (word == 0xC0000000u) result.color = Color::by_layer();
        else if (word & 0x01000000u) result.color = color_from_index(static_cast<std::int16_t>(word & 0xFFu));
        else
            result.color = Color::rgb(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                                      static_cast<std::uint8_t>(word));
    }
    if (flags & 0x2000u) {
        const auto t = static_cast<std::uint32_t>(read_bit_long());
        result.transparency = transparency_of_word(t);
        // The raw word is kept when the decoded transparency is 0 or does not convert back to the
        // same word, so that its exact value is not lost.
        if (result.transparency == 0 || transparency_word_of(result.transparency) != t) result.transparency_word = t;
    }
    result.has_color_book = (flags & 0x4000u) != 0;
    return result;
}

// Finds the strings backwards from the flag bit: the size word lies in the 16 bits below it and
// the strings end where that word begins. Flag bit 1000 and size 200 give an end at 984 and a
// start at 784. On success the reader is left at the start; without strings it is left at the end
// of its data and flag_bit is returned.
std::int64_t BitReader::locate_string_stream(std::int64_t flag_bit) {
    const auto no_strings = [&] {
        no_string_stream_ = true;
        string_bit_pos_ = -1;
        string_end_bit_ = flag_bit;
        set_position(static_cast<std::uint64_t>(end_) * 8);
        return flag_bit;
    };
    if (flag_bit < 0) return no_strings();
    set_position(static_cast<std::uint64_t>(flag_bit));
    if (!read_bit()) return no_strings();
    // The size words lie below the flag bit; a size that would reach before
    // the start of the data is damage and counts as no strings.
    std::int64_t below = flag_bit - 16;
    if (below < 0) return no_strings();
    set_position(static_cast<std::uint64_t>(below));
    const std::uint16_t w1 = read_raw_short();
    std::int64_t size = w1;
    // The top bit announces a second word, 16 bits lower, that holds the size from bit 15 up:
    // 0x8064 and 1 give 100 + 32768 = 32868 bits.
    if (w1 & 0x8000u) {
        below = flag_bit - 32;
        if (below < 0) return no_strings();
        set_position(static_cast<std::uint64_t>(below));
        const std::uint16_t w2 = read_raw_short();
        size = static_cast<std::int64_t>((w1 & 0x7FFFu) | (static_cast<std::uint32_t>(w2) << 15));
    }
    const std::int64_t start = below - size;
    if (start < 0) return no_strings();
    string_bit_pos_ = start;
    string_end_bit_ = below;
    set_position(static_cast<std::uint64_t>(start));
    return start;
}

// Takes one bit from the string stream and restores the main position, as read_text does; without
// a string stream it gives false and moves nothing.
bool BitReader::read_string_stream_bit() {
    if (string_bit_pos_ < 0) return false;
    const std::uint64_t saved = position();
    set_position(static_cast<std::uint64_t>(string_bit_pos_));
    const bool bit = read_bit();
    string_bit_pos_ = static_cast<std::int64_t>(position());
    set_position(saved);
    return bit;
}

// Bytes beyond length read as zero, yet bit_pos still advances by 8, so a caller has to check for
// the end itself.
std::uint8_t BitCursor::read_byte_at_bit() {
    const std::uint64_t index = bit_pos / 8;
    const unsigned shift = static_cast<unsigned>(bit_pos % 8);
    const unsigned b0 = index < length ? bytes[index] : 0u;
    const unsigned b1 = index + 1 < length ? bytes[index + 1] : 0u;
    bit_pos += 8;
    if (shift == 0) return static_cast<std::uint8_t>(b0);
    return static_cast<std::uint8_t>((b0 << shift) | (b1 >> (8 - shift)));
}

// Seven bits per byte, lowest group first; a set top bit means that another byte follows. AC 02
// gives 44 + 2 * 128 = 300. The loop ends with the input or after ten bytes, before a shift could
// reach 64.
std::uint64_t read_modular_char(std::span<const std::uint8_t> bytes, std::size_t& pos) {
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 64 && pos < bytes.size(); shift += 7) {
        const std::uint8_t b = bytes[pos++];
        value |= static_cast<std::uint64_t>(b & 0x7Fu) << shift;
        if (!(b & 0x80u)) break;
    }
    return value;
}

// Like read_modular_char, but the last byte gives up bit 0x40 for the sign and holds only six
// value bits: AC 42 gives -300.
std::int64_t read_signed_modular_char(std::span<const std::uint8_t> bytes, std::size_t& pos) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    for (unsigned shift = 0; shift < 64 && pos < bytes.size(); shift += 7) {
        const std::uint8_t b = bytes[pos++];
        if (!(b & 0x80u)) {
            magnitude |= static_cast<std::uint64_t>(b & 0x3Fu) << shift;
            negative = (b & 0x40u) != 0;
            break;
        }
        magnitude |= static_cast<std::uint64_t>(b & 0x7Fu) << shift;
    }
    // Conversion to the signed type is modular; no negation of a signed value
    // can overflow.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

// The same idea with 16-bit words, low byte first, of 15 value bits each: 34 92 01 00 gives 0x1234
// + 32768 = 37428. If the input ends inside a word, its high byte counts as 0, which also ends the
// number.
std::uint64_t read_modular_short(std::span<const std::uint8_t> bytes, std::size_t& pos) {
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 64 && pos < bytes.size(); shift += 15) {
        const unsigned low = bytes[pos++];
        const unsigned high = pos < bytes.size() ? bytes[pos++] : 0u;
        const unsigned word = low | (high << 8);
        value |= static_cast<std::uint64_t>(word & 0x7FFFu) << shift;
        if (!(word & 0x8000u)) break;
    }
    return value;
}

}  // namespace tessark
