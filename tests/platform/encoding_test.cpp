#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.hpp"

using platform::Encoding;

namespace {

std::span<const std::uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string as_string(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

std::string hex(std::string_view s) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
        out += ' ';
    }
    return out;
}

enum class Way { Both, DecodeOnly, EncodeOnly };

struct Case {
    Encoding encoding;
    std::string_view bytes;
    std::string_view text;  // UTF-8
    Way way;
};

// One table for both builds: decoding `bytes` gives `text` and/or encoding
// `text` gives `bytes`, byte for byte, on Linux and on Windows alike.
const Case kCases[] = {
    // windows-1252: the five bytes that Windows leaves undefined are C1 controls.
    {Encoding::Windows1252, "\x80", "€", Way::Both},
    {Encoding::Windows1252, "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", Way::Both},
    {Encoding::Windows1252, "caf\xE9", "café", Way::Both},
    // No best-fit letters: characters outside the code page become references.
    {Encoding::Windows1252, "&#256;&#321;", "ĀŁ", Way::EncodeOnly},
    {Encoding::Windows1252, "&#128512;", "😀", Way::EncodeOnly},
    {Encoding::Windows1252, "a&#65533;b", "a\xFF" "b", Way::EncodeOnly},  // broken UTF-8 input
    {Encoding::Windows874, "\xA1\x81", "ก\xC2\x81", Way::Both},
    {Encoding::Windows874, "\xDB", "\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Windows1250, "\x8A\x83", "Š\xC2\x83", Way::Both},
    {Encoding::Windows1251, "\xC0\xE1\x98", "Аб\xC2\x98", Way::Both},
    {Encoding::Windows1253, "\xC1", "Α", Way::Both},
    {Encoding::Windows1253, "\xAA", "\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Windows1254, "\xF0", "ğ", Way::Both},
    {Encoding::Windows1255, "\xCA\xE0", "\xD6\xBA" "א", Way::Both},
    {Encoding::Windows1256, "\xC7", "ا", Way::Both},
    {Encoding::Windows1257, "\xE0", "ą", Way::Both},
    {Encoding::Windows1258, "\xD2", "\xCC\x89", Way::Both},
    {Encoding::Iso8859_2, "\xB1", "ą", Way::Both},
    {Encoding::Iso8859_2, "&#8364;", "€", Way::EncodeOnly},
    {Encoding::Iso8859_3, "\xA5", "\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Iso8859_4, "\xA1", "Ą", Way::Both},
    {Encoding::Iso8859_5, "\xB0", "А", Way::Both},
    {Encoding::Iso8859_6, "\xC7", "ا", Way::Both},
    {Encoding::Iso8859_7, "\xA4", "€", Way::Both},
    {Encoding::Iso8859_8, "\xE0", "א", Way::Both},
    {Encoding::Iso8859_10, "\xA1", "Ą", Way::Both},
    {Encoding::Iso8859_13, "\xE0", "ą", Way::Both},
    {Encoding::Iso8859_14, "\xA1", "Ḃ", Way::Both},
    {Encoding::Iso8859_15, "\xA4\x80", "€\xC2\x80", Way::Both},
    {Encoding::Ibm866, "\x80", "А", Way::Both},
    // The DOS code pages, each with its own table.
    {Encoding::Ibm437, "\x81\x9C\xE1\xF8", "ü£ß°", Way::Both},
    {Encoding::Ibm850, "\x81\xD5\xF8", "üı°", Way::Both},
    {Encoding::Ibm852, "\xA5\x9C", "ąť", Way::Both},
    {Encoding::Ibm855, "\x80\xA1", "ђА", Way::Both},
    {Encoding::Ibm857, "\x8D\x98", "ıİ", Way::Both},
    {Encoding::Ibm857, "\xD5", "\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Ibm860, "\x84\x8E", "ãÃ", Way::Both},
    {Encoding::Ibm861, "\x8B\x8C", "Ðð", Way::Both},
    {Encoding::Ibm863, "\x86\x8D", "¶‗", Way::Both},
    {Encoding::Ibm865, "\x9B\xAF", "ø¤", Way::Both},
    {Encoding::Ibm869, "\x86\xA4", "Ά\xCE\x91", Way::Both},
    {Encoding::Koi8R, "\xC1", "а", Way::Both},
    {Encoding::Koi8U, "\xA4\xAE\xBE", "єўЎ", Way::Both},
    // Shift_JIS: ASCII 0x5C stays a backslash; yen, overline and minus sign
    // encode to their JIS places; NEC and IBM extensions decode, the IBM row
    // is the one written; the user-defined area maps to private use.
    {Encoding::ShiftJis, "\x82\xA0\xB1\\", "あｱ\\", Way::Both},
    {Encoding::ShiftJis, "\x5C~\x81\x7C", "¥‾−", Way::EncodeOnly},
    {Encoding::ShiftJis, "\x81\x7C\x87\x40", "－①", Way::Both},
    {Encoding::ShiftJis, "\xED\x40", "纊", Way::DecodeOnly},
    {Encoding::ShiftJis, "\xFA\x5C", "纊", Way::Both},
    {Encoding::ShiftJis, "\xF0\x40", "\xEE\x80\x80", Way::DecodeOnly},
    {Encoding::ShiftJis, "&#57344;&#8364;", "\xEE\x80\x80€", Way::EncodeOnly},
    {Encoding::ShiftJis, "\x81 \xA0\xFD\x82", "\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::ShiftJis, "\x80", "\xC2\x80", Way::Both},
    // EUC-KR is the Windows code page 949 with the extended Hangul rows.
    {Encoding::EucKr, "\xB0\xA1\x81\x41\xA2\xE6", "가갂€", Way::Both},
    {Encoding::EucKr, "\xC9\xA1", "\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::EucKr, "\x81[\x80", "\xEF\xBF\xBD[\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::EucKr, "&#65393;", "ｱ", Way::EncodeOnly},
    // GBK decodes every GB18030 form, including four-byte codes, but writes
    // only one- and two-byte codes; 0x80 is the euro sign.
    {Encoding::Gbk, "\xC4\xE3\xBA\xC3\x80\xA8\xBC", "你好€ḿ", Way::Both},
    {Encoding::Gbk, "\xA2\xE3", "€", Way::DecodeOnly},
    {Encoding::Gbk, "\x81\x30\x81\x30\x84\x31\xA4\x39\x90\x30\x81\x30", "\xC2\x80\xEF\xBF\xBF𐀀", Way::DecodeOnly},
    {Encoding::Gbk, "\x81\x35\xF4\x37\xA3\xA0", "\xEE\x9F\x87\xEE\x97\xA5", Way::DecodeOnly},
    {Encoding::Gbk, "&#128;&#58853;&#65536;", "\xC2\x80\xEE\x97\xA5𐀀", Way::EncodeOnly},
    {Encoding::Gbk, "\x84\x31\xA5\x30\x81\x30\x81", "\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Gbk, "\x81\x30" "A\xFF", "\xEF\xBF\xBD" "0A\xEF\xBF\xBD", Way::DecodeOnly},
    // Big5 with the HKSCS rows (read only), the four letter-with-mark codes,
    // and the last of two places for the duplicated box and ideograph codes.
    {Encoding::Big5, "\xA4\x40\xA1\x45\xC6\xA1\xA3\xE1", "一‧①€", Way::Both},
    {Encoding::Big5, "\x88\x62\x87\x40", "\xC3\x8A\xCC\x84䏰", Way::DecodeOnly},
    {Encoding::Big5, "&#17392;", "䏰", Way::EncodeOnly},
    {Encoding::Big5, "\xA2\xA4\xA2\xCC", "═十", Way::DecodeOnly},
    {Encoding::Big5, "\xF9\xF9\xA4\x51", "═十", Way::Both},
    {Encoding::Big5, "\x80\xA4", "\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    // UTF-8: one U+FFFD per broken sequence.
    {Encoding::Utf8, "\xC3", "\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf8, "\xE2\x82" "A", "\xEF\xBF\xBD" "A", Way::DecodeOnly},
    {Encoding::Utf8, "\xF0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf8, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf8, "\xC0\xAF\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf8, "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf8, "a€😀", "a€😀", Way::Both},
    {Encoding::Utf8, "a\xEF\xBF\xBD", "a\xC3", Way::EncodeOnly},
    // UTF-16: surrogate pairs, unpaired halves and a lone last byte.
    {Encoding::Utf16LE, std::string_view("A\0\x3D\xD8\x00\xDE", 6), "A😀", Way::DecodeOnly},
    {Encoding::Utf16LE, std::string_view("\x00\xD8" "A\0", 4), "\xEF\xBF\xBD" "A", Way::DecodeOnly},
    {Encoding::Utf16LE, std::string_view("\x00\xDC\x00\xD8", 4), "\xEF\xBF\xBD\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf16LE, std::string_view("A\0B", 3), "A\xEF\xBF\xBD", Way::DecodeOnly},
    {Encoding::Utf16BE, std::string_view("\0A\xD8\x3D\xDE\x00", 6), "A😀", Way::DecodeOnly},
    // A UTF-16 target gets UTF-8 bytes.
    {Encoding::Utf16LE, "\xE2\x82\xAC", "€", Way::EncodeOnly},
    {Encoding::Utf16BE, "\xE2\x82\xAC", "€", Way::EncodeOnly},
};

}  // namespace

TEST(Encoding, ConformanceTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(platform::encoding_name(c.encoding)) + " bytes " + hex(c.bytes));
        if (c.way != Way::EncodeOnly) {
            EXPECT_EQ(hex(platform::decode(c.encoding, c.bytes)), hex(c.text));
        }
        if (c.way != Way::DecodeOnly) {
            EXPECT_EQ(hex(as_string(platform::encode(c.encoding, c.text))), hex(c.bytes));
        }
    }
}

// Every byte of a single-byte encoding either decodes to U+FFFD or to a
// character that encodes back to that very byte; no character maps twice.
TEST(Encoding, SingleByteTablesRoundTrip) {
    for (int e = static_cast<int>(Encoding::Windows874); e <= static_cast<int>(Encoding::Koi8U); ++e) {
        const auto enc = static_cast<Encoding>(e);
        SCOPED_TRACE(std::string(platform::encoding_name(enc)));
        int mapped = 0;
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const std::string text = platform::decode(enc, one);
            if (text == "\xEF\xBF\xBD") continue;
            ++mapped;
            EXPECT_EQ(as_string(platform::encode(enc, text)), one) << "byte " << b;
        }
        EXPECT_GE(mapped, 200);
    }
}

// Every two-byte code of a multi-byte encoding that decodes to one character
// encodes to a code that decodes to that character again (or to a numeric
// character reference, for codes that are only read); most give themselves.
TEST(Encoding, MultiByteTablesRoundTrip) {
    for (const Encoding enc : {Encoding::ShiftJis, Encoding::EucKr, Encoding::Gbk, Encoding::Big5}) {
        SCOPED_TRACE(std::string(platform::encoding_name(enc)));
        int same = 0;
        int references = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                const std::string text = platform::decode(enc, pair);
                if (text.find("\xEF\xBF\xBD") != std::string::npos || text.size() < 2) continue;
                const std::string back = as_string(platform::encode(enc, text));
                if (back == pair) {
                    ++same;
                } else if (back.starts_with("&#")) {
                    ++references;
                } else {
                    ASSERT_EQ(hex(platform::decode(enc, back)), hex(text)) << hex(pair);
                }
            }
        }
        EXPECT_GE(same, 7000);
        EXPECT_LE(references, 6000);
    }
}

TEST(Encoding, NamesRoundTrip) {
    for (int e = 0; e <= static_cast<int>(Encoding::Big5); ++e) {
        const auto enc = static_cast<Encoding>(e);
        const auto name = platform::encoding_name(enc);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(platform::encoding_from_name(name), enc);
    }
    EXPECT_EQ(platform::encoding_from_name("shift_jis"), Encoding::ShiftJis);
    EXPECT_EQ(platform::encoding_from_name(" Windows-1252 "), Encoding::Windows1252);
    EXPECT_EQ(platform::encoding_name(Encoding::Iso8859_10), "ISO-8859-10");
    EXPECT_FALSE(platform::encoding_from_name("windows-1252x").has_value());
    EXPECT_FALSE(platform::encoding_from_name("").has_value());
}

TEST(Encoding, ByteOrderMarks) {
    struct BomCase {
        std::string_view bytes;
        std::optional<Encoding> encoding;
        std::size_t length;
    };
    const BomCase cases[] = {
        {"\xEF\xBB\xBF" "abc", Encoding::Utf8, 3},
        {"\xFF\xFE", Encoding::Utf16LE, 2},
        {"\xFE\xFF\x00", Encoding::Utf16BE, 2},
        {"\xEF\xBB", std::nullopt, 0},
        {"\xFF", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"abc", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        const auto bom = platform::detect_bom(as_bytes(c.bytes));
        ASSERT_EQ(bom.has_value(), c.encoding.has_value());
        if (bom) {
            EXPECT_EQ(bom->encoding, *c.encoding);
            EXPECT_EQ(bom->length, c.length);
        }
    }
}

TEST(Encoding, Utf16Helpers) {
    EXPECT_EQ(platform::utf16_to_utf8(u"A\u20AC\U0001F600"), "A€😀");
    const char16_t unpaired[] = {0xD800, u'x', 0xDC00};
    EXPECT_EQ(platform::utf16_to_utf8(std::u16string_view(unpaired, 3)),
              "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(platform::utf8_to_utf16("A€😀"), u"A\u20AC\U0001F600");
    EXPECT_EQ(platform::utf8_to_utf16("a\xE2\x82"), u"a\uFFFD");
    EXPECT_EQ(platform::utf8_to_utf16(""), u"");
}

TEST(Encoding, Utf8Validity) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"€😀\xEF\xBF\xBD", true},
        {"\xC3", false},
        {"\xC0\x80", false},          // overlong NUL
        {"\xE0\x9F\xBF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\x80", false},
        {"a\xFE", false},
    };
    for (const auto& [bytes, valid] : cases) {
        EXPECT_EQ(platform::is_valid_utf8(as_bytes(bytes)), valid) << hex(bytes);
    }
}

// The escape that CAD programs read in texts, for what the code page lacks.
TEST(Encoding, UnicodeEscapesForUnencodableCharacters) {
    const auto escaped = [](Encoding e, std::string_view text) {
        const auto bytes = platform::encode(e, text, platform::Unencodable::UnicodeEscape);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(escaped(Encoding::Windows1252, "\xE5\xBC\xA0"), "\\U+5F20");       // 张
    EXPECT_EQ(escaped(Encoding::Windows1252, "a\xC2\xB0\xE2\x88\x85"), "a\xB0\\U+2205");
    EXPECT_EQ(escaped(Encoding::Windows1252, "\xC4\x80"), "\\U+0100");            // four digits at least
    // Beyond U+FFFF: the escapes of the two surrogates.
    EXPECT_EQ(escaped(Encoding::Windows1252, "\xF0\x9F\x98\x80"), "\\U+D83D\\U+DE00");
    EXPECT_EQ(escaped(Encoding::ShiftJis, "\xE2\x82\xAC"), "\\U+20AC");
    EXPECT_EQ(escaped(Encoding::Ibm437, "\xC3\xBC\xC4\x80"), "\x81\\U+0100");
    // The default form stays the numeric character reference.
    const auto plain = platform::encode(Encoding::Windows1252, "\xE5\xBC\xA0");
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "&#24352;");
}
