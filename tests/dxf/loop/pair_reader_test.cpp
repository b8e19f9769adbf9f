// The ASCII and binary pair streams and the value grammar they share.
#include <gtest/gtest.h>

#include <cstring>

#include "dxf/support/dxf_support.hpp"
#include "io/dxf/reader/pair_reader.hpp"

using namespace tessark;
using dxf_test::ascii_reader;
using dxf_test::binary_reader;

namespace {

// Reads one pair that must exist. An error or the end of the stream fails the test, but an empty
// DxfPair still comes back, so the caller goes on without reading an absent value. ASSERT_ macros
// can't be used here because they need a function returning void.
DxfPair next(DxfPairReader& r) {
    auto p = r.read_pair();
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().to_string());
    EXPECT_TRUE(p && p->has_value());
    return p && *p ? **p : DxfPair{};
}

// Low byte first, the order of a two-byte group code: 310 is 0x0136 and gives the bytes 36 01.
std::string le16(int v) {
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xFF);
    s[1] = static_cast<char>((v >> 8) & 0xFF);
    return s;
}

// Copies the bytes as they lie in memory, which is little-endian order on a little-endian host.
std::string le_double(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);
    return s;
}

}  // namespace

// Plain notation holds up to just below 1e16 and down at least to 1e-5; 1e16 and 1e-7 take an
// exponent. A whole number in plain form keeps ".0", an exponent form does not gain one, and
// negative zero keeps its sign.
TEST(DxfDoubleText, ShortestRoundTripForms) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},       {0.001234, "0.001234"}, {100.0, "100.0"}, {1e16, "1e16"},  {1.234e33, "1.234e33"},
        {1e-7, "1e-7"},     {0.0, "0.0"},           {-0.0, "-0.0"},   {0.1, "0.1"},    {-2.5, "-2.5"},
        {1e-5, "0.00001"},  {9.999e15, "9999000000000000.0"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(format_shortest_double(v), text) << text;
    EXPECT_EQ(format_shortest_double(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(format_shortest_double(-std::numeric_limits<double>::infinity()), "-inf");
}

// The group code picks the type, and text that doesn't fit it gives no value instead of an error
// or a rounded one: "1.0" is no integer under 70, and "12" under 1 stays text alone. Integers
// aren't held to 16 bits, and any blanks around a number remain in the pair's text.
TEST(DxfValues, TypedReadingByCode) {
    EXPECT_FALSE(parse_dxf_value(70, "1.0").value.as_int());
    EXPECT_EQ(parse_dxf_value(70, "     1").value.as_int(), 1);  // right-aligned integers
    EXPECT_EQ(parse_dxf_value(70, "100000").value.as_int(), 100000);
    EXPECT_EQ(parse_dxf_value(290, "2").value.as_bool(), true);
    EXPECT_EQ(parse_dxf_value(290, "0").value.as_bool(), false);
    EXPECT_TRUE(parse_dxf_value(290, "true").value.is_none());
    EXPECT_EQ(parse_dxf_value(40, "1e3").value.as_double(), 1000.0);
    EXPECT_EQ(parse_dxf_value(40, " 1.5 ").value.as_double(), 1.5);
    EXPECT_EQ(parse_dxf_value(40, " 1.5 ").text, " 1.5 ");
    EXPECT_TRUE(parse_dxf_value(40, "1,5").value.is_none());
    EXPECT_EQ(parse_dxf_value(40, ".5").value.as_double(), 0.5);
    EXPECT_EQ(parse_dxf_value(40, "+5.").value.as_double(), 5.0);
    EXPECT_TRUE(parse_dxf_value(40, "").value.is_none());
    EXPECT_TRUE(parse_dxf_value(1, "12").value.is_none());
    // A number out of range is still a number: too large becomes infinity, too small becomes zero.
    EXPECT_TRUE(std::isinf(*parse_dxf_value(40, "1e999").value.as_double()));
    EXPECT_EQ(*parse_dxf_value(40, "1e-999").value.as_double(), 0.0);
}

TEST(DxfValues, HandleTexts) {
    EXPECT_EQ(try_parse_hex_handle("1F"), 0x1Fu);
    EXPECT_EQ(try_parse_hex_handle(" +1f "), 0x1Fu);
    // The last text has 17 significant hex digits, one more than 64 bits hold. Leading zeros don't
    // count towards that, so the 20-digit text below still gives 1.
    for (const char* bad : {"", "+", "-1", "0x1F", "1 F", "11111111111111111"}) EXPECT_FALSE(try_parse_hex_handle(bad)) << bad;
    EXPECT_EQ(try_parse_hex_handle("00000000000000000001"), 1u);
    EXPECT_EQ(try_parse_hex_handle("0"), 0u);
}

TEST(DxfValues, CaretEscapes) {
    EXPECT_EQ(expand_caret_escapes("a^Jb"), "a\nb");
    // A caret that starts no escape stays and the scan goes on with the next character, so the
    // second caret still pairs with J. Caret and space stand for a plain caret, and the result
    // isn't scanned again: "^ J" ends as "^J", not as a line feed.
    EXPECT_EQ(expand_caret_escapes("^^J"), "^\n");
    EXPECT_EQ(expand_caret_escapes("^ J"), "^J");
    EXPECT_EQ(expand_caret_escapes("^A"), "^A");
}

TEST(AsciiPairs, LineEndsAndTheLastPair) {
    auto r = ascii_reader("  0\r\nSECTION\n+0\nA\r\r\n  5\nB");
    DxfPair p = next(*r);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.text, "SECTION");
    p = next(*r);
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.text, "A\r");  // CR CR LF keeps one CR
    p = next(*r);
    EXPECT_EQ(p.text, "B");
    // The end between two pairs is a success holding no pair; only an end inside a pair is an
    // error.
    auto end = r->read_pair();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());
}

TEST(AsciiPairs, BadCodeLines) {
    for (const char* line : {"0.0", "", "x", "2147483648", " 1 2"}) {
        auto r = ascii_reader(std::string("0\nA\n") + line + "\nB\n");
        next(*r);
        auto p = r->read_pair();
        ASSERT_FALSE(p) << line;
        EXPECT_EQ(p.error().to_string(), std::string("Parse error: Invalid DXF code at line 3: '") + line + "'");
    }
    auto r = ascii_reader("0\nA\n0\n");
    next(*r);
    auto p = r->read_pair();
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().to_string(), "Parse error: Unexpected EOF after code 0 at line 3");
    // Code lines must be UTF-8, while value lines fall back to a code page.
    auto bad_utf8 = ascii_reader("\xff\nA\n");
    EXPECT_EQ(bad_utf8->read_pair().error().to_string(), "Parse error: Invalid UTF-8 in code at line 1");
}

TEST(AsciiPairs, ByteOrderMarkAtTheStartIsAccepted) {
    // The literal is split because a hex escape takes in every hex digit after it, and would
    // swallow the "0".
    auto r = ascii_reader("\xEF\xBB\xBF" "0\nSECTION\n");
    EXPECT_EQ(next(*r).text, "SECTION");
}

TEST(AsciiPairs, ValueLineEncodings) {
    {
        auto r = ascii_reader("1\n\xE9\n");  // the default before a code page is known
        EXPECT_EQ(next(*r).text, "\xC3\xA9");
    }
    {
        auto r = ascii_reader("1\n\xE9\n1\n\xC3\xA9\n");
        r->set_encoding(platform::Encoding::Windows1251);
        EXPECT_EQ(next(*r).text, "\xD0\xB9");    // U+0439
        EXPECT_EQ(next(*r).text, "\xC3\xA9");    // valid UTF-8 is never re-decoded
    }
}

TEST(AsciiPairs, LocationFollowsHandlesAndRecords) {
    auto r = ascii_reader("0\nLINE\n5\n2A\n0\nDIMSTYLE\n105\n1F\n5\nABC\n0\nX\n5\nxyz\n");
    next(*r);
    next(*r);
    EXPECT_EQ(r->location().handle, 0x2Au);
    EXPECT_EQ(r->location().record_type, "LINE");
    EXPECT_EQ(r->location().line, 3u);
    next(*r);
    next(*r);
    DxfPair p = next(*r);
    EXPECT_EQ(r->location().handle, 0x1Fu);
    next(*r);
    r->push_back(p);
    next(*r);
    next(*r);
    EXPECT_FALSE(r->location().handle);
}

// There is room for one held pair: pushing B back replaces A, which is lost, so a caller must read
// again before a second push_back. peek_code leaves its pair to be read.
TEST(AsciiPairs, HoldSlot) {
    auto r = ascii_reader("1\nA\n2\nB\n");
    DxfPair a = next(*r), b = next(*r);
    r->push_back(a);
    r->push_back(b);
    EXPECT_EQ(next(*r).text, "B");
    auto end = r->read_pair();
    EXPECT_TRUE(end && !end->has_value());
    auto r2 = ascii_reader("7\nA\n");
    EXPECT_EQ(r2->peek_code().value(), 7);
    EXPECT_EQ(next(*r2).text, "A");
}

TEST(BinaryPairs, FixedWidthValues) {
    // Each code fixes the width of its value: two bytes for 70, one for 290, eight for 10, a
    // length byte and then data for 310, a zero-ended string for 1, four bytes for 420. Literals
    // holding a zero byte need an explicit length, or they would stop there.
    std::string body = le16(70) + "\xFF\xFF" + le16(290) + "\x02" + le16(10) + le_double(0.1) + le16(310) +
                       std::string("\x03\x0A\xFF\x00", 4) + le16(1) + std::string("ABC\0", 4) + le16(420) +
                       std::string("\x00\x00\xFF\x00", 4);
    auto r = binary_reader(body, false);
    DxfPair p = next(*r);
    EXPECT_EQ(p.text, "-1");
    EXPECT_EQ(p.value.as_int(), -1);
    p = next(*r);
    // The text is made from the typed value, so the byte 02 reads as "1".
    EXPECT_EQ(p.text, "1");
    EXPECT_EQ(p.value.as_bool(), true);
    p = next(*r);
    EXPECT_EQ(p.text, "0.1");
    EXPECT_EQ(p.value.as_double(), 0.1);
    EXPECT_EQ(next(*r).text, "0AFF00");
    EXPECT_EQ(next(*r).text, "ABC");
    EXPECT_EQ(next(*r).value.as_int(), 0xFF0000);
    auto end = r->read_pair();
    EXPECT_TRUE(end && !end->has_value());
}

TEST(BinaryPairs, OneByteGroupCodes) {
    // A code byte of FF announces a two-byte code: 39 05 is 0x0539, or 1337. A stream ending right
    // after FF is an I/O error, while one ending before any code byte is a normal end.
    auto r = binary_reader(std::string("\x0A") + le_double(2.0) + "\xFF\x39\x05" + std::string("x\0", 2), true);
    EXPECT_EQ(next(*r).code, 10);
    DxfPair p = next(*r);
    EXPECT_EQ(p.code, 1337);
    auto after_escape = binary_reader("\xFF", true);
    auto e = after_escape->read_pair();
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().kind(), CadError::Kind::Io);
    auto empty = binary_reader("", true);
    auto end = empty->read_pair();
    EXPECT_TRUE(end && !end->has_value());
}

TEST(BinaryPairs, TruncatedValuesAreIoErrors) {
    // Two of eight bytes for a double, one of two for an integer, and one of the five that the
    // length byte promises.
    for (const std::string& body : {le16(40) + "\x01\x02", le16(70) + "\x01", le16(310) + "\x05\x01"}) {
        auto r = binary_reader(body, false);
        auto p = r->read_pair();
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().kind(), CadError::Kind::Io);
    }
    // A string may end with the stream.
    auto r = binary_reader(le16(1) + "abc", false);
    EXPECT_EQ(next(*r).text, "abc");
}

TEST(BinaryPairs, StringsUseTheCodePage) {
    auto r = binary_reader(le16(1) + std::string("\xE9\0", 2), false);
    r->set_encoding(platform::Encoding::Windows1251);
    EXPECT_EQ(next(*r).text, "\xD0\xB9");
}

TEST(BinaryPairs, RewindChecksTheSentinel) {
    // After a rewind reading starts again at the first pair, past the sentinel. The result must be
    // checked, since a stream holding just the sentinel constant makes it fail.
    auto r = binary_reader(le16(1) + std::string("A\0", 2), false);
    next(*r);
    ASSERT_TRUE(r->rewind());
    EXPECT_EQ(next(*r).text, "A");
    auto short_file = std::make_unique<BinaryPairReader>(
        std::make_unique<std::istringstream>(std::string(kBinaryDxfSentinel)), false);
    EXPECT_FALSE(short_file->rewind());
}
