#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text encodings the converter knows, named as in the WHATWG Encoding
// Standard. Text inside the programs is always UTF-8.
enum class Encoding : std::uint8_t {
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows874,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_10,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Ibm866,
    Koi8R,
    Koi8U,
    Ibm437,
    Ibm850,
    Ibm852,
    Ibm855,
    Ibm857,
    Ibm860,
    Ibm861,
    Ibm863,
    Ibm865,
    Ibm869,
    ShiftJis,
    EucKr,
    Gbk,
    Big5,
};

// The WHATWG name ("windows-1252", "Shift_JIS", ...); the DOS code pages,
// which the WHATWG standard does not name, by their IANA names ("IBM437"). The lookup ignores
// ASCII case and surrounding white space; it knows the names, not the aliases.
std::string_view encoding_name(Encoding e);
std::optional<Encoding> encoding_from_name(std::string_view whatwg_name);

// Both builds use the same mapping tables (the WHATWG indexes), so the same
// input gives the same result on Linux and Windows.

// Decodes bytes into UTF-8. Malformed input becomes U+FFFD; never fails. A
// byte-order mark is not interpreted here (see detect_bom): it decodes as
// U+FEFF like any other character.
std::string decode(Encoding e, std::span<const std::uint8_t> bytes);
std::string decode(Encoding e, std::string_view bytes);

// How a character that the target encoding cannot represent is written.
enum class Unencodable : std::uint8_t {
    NumericReference,  // decimal numeric character reference: "&#8364;"
    UnicodeEscape,     // the escape that CAD programs read in texts: "\U+20AC", one per UTF-16 unit
};

// Encodes UTF-8 text. Characters the encoding cannot represent become the
// replacement of `form`. A UTF-16 target yields UTF-8, as a byte-oriented
// legacy store cannot hold UTF-16 code units.
std::vector<std::uint8_t> encode(Encoding e, std::string_view utf8,
                                 Unencodable form = Unencodable::NumericReference);

// A leading byte-order mark: UTF-8 (EF BB BF), UTF-16LE (FF FE), UTF-16BE (FE FF).
struct BomMatch {
    Encoding encoding;
    std::size_t length;
};
std::optional<BomMatch> detect_bom(std::span<const std::uint8_t> bytes);

// UTF-16 code units to UTF-8 and back; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
std::u16string utf8_to_utf16(std::string_view text);

// Appends one code point (at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t cp);
// Reads one well-formed UTF-8 sequence at text[i]: its length and code point,
// or 0 when the bytes there are not a well-formed sequence.
std::size_t read_utf8_sequence(std::string_view text, std::size_t i, char32_t& cp);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::span<const std::uint8_t> bytes);

}  // namespace platform
