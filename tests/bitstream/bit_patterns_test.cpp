// Known bit patterns of the DWG data types, read and written, and the rules
// for data that runs out.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

using namespace tessark;

namespace {

// Bytes from a text of binary digits (spaces ignored), zero-padded to a byte.
std::vector<std::uint8_t> from_bits(std::string_view digits) {
    std::vector<std::uint8_t> out;
    unsigned n = 0;
    for (char c : digits) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() = static_cast<std::uint8_t>(out.back() | (0x80u >> (n % 8)));
        ++n;
    }
    return out;
}

// Binary digits of a byte, most significant first.
std::string byte_bits(std::uint8_t b) {
    std::string s;
    for (int i = 7; i >= 0; --i) s += ((b >> i) & 1) ? '1' : '0';
    return s;
}

// The first `count` bits written so far, as binary digits.
std::string written_bits(const BitWriter& w, std::size_t count) {
    std::string s;
    std::vector<std::uint8_t> bytes = w.buffer();
    if (w.bit_pos() != 0) bytes.push_back(w.pending());
    for (std::uint8_t b : bytes) s += byte_bits(b);
    return s.substr(0, count);
}

std::string digits(std::string_view spaced) {
    std::string s;
    for (char c : spaced)
        if (c == '0' || c == '1') s += c;
    return s;
}

BitReader reader_over(std::vector<std::uint8_t> bytes, DwgVersion version = DwgVersion::AC1015) {
    const std::size_t n = bytes.size();
    return new_bit_reader(share_bytes(std::move(bytes)), n, version, Encoding::Windows1252);
}

// The bytes written, with the partial last byte stored.
std::vector<std::uint8_t> finished(BitWriter& w) {
    w.align_to_byte();
    return w.buffer();
}

BitWriter writer_for(FormatFamily family) {
    return BitWriter(family, DwgVersion::AC1015, Encoding::Windows1252);
}

// --- reading ---------------------------------------------------------------

TEST(BitReaderPatterns, ShortForms) {
    auto r = reader_over(from_bits("11  01 11111111  10  00 00000001 10000000"));
    EXPECT_EQ(r.read_bit_short(), 256);
    EXPECT_EQ(r.read_bit_short(), 255);  // an RC is unsigned
    EXPECT_EQ(r.read_bit_short(), 0);
    EXPECT_EQ(r.read_bit_short(), static_cast<std::int16_t>(0x8001));

    auto l = reader_over(from_bits("11 11 01 00000101"));
    EXPECT_EQ(l.read_bit_long(), 0);     // code 11
    EXPECT_EQ(l.read_bit_double(), 0.0);  // code 11
    EXPECT_EQ(l.read_bit_long(), 5);
}

TEST(BitReaderPatterns, ObjectTypeByVersion) {
    const auto bits = from_bits("01 00010000");
    EXPECT_EQ(reader_over(bits, DwgVersion::AC1024).read_object_type(), 0x200);
    EXPECT_EQ(reader_over(bits, DwgVersion::AC1021).read_object_type(), 0x10);  // a BS with an RC
    EXPECT_EQ(reader_over(from_bits("10 00000001 00000010"), DwgVersion::AC1027).read_object_type(), 0x0201);
}

TEST(BitReaderPatterns, HandleReferences) {
    struct Row {
        std::vector<std::uint8_t> bytes;
        Handle base;
        Handle expected;
        std::uint64_t bits_used;
    };
    const Row rows[] = {
        {{0x51, 0x0A}, 0, 0x0A, 16},
        {{0x60}, 0x20, 0x21, 8},
        {{0x80}, 0x20, 0x1F, 8},
        {{0xA1, 0x03}, 0x20, 0x23, 16},
        {{0xC2, 0x01, 0x00}, 0x1000, 0x0F00, 24},
        {{0xC1, 0x05}, 0x02, 0xFFFFFFFFFFFFFFFDull, 16},  // wraps at 64 bits
        {{0x70, 0xFF}, 0x20, 0, 8},                       // one byte only
        {{0x20}, 0x20, 0, 8},                             // counter 0
        {{0x5A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 0x0102030405060708ull, 72},  // at most 8 bytes
    };
    for (const Row& row : rows) {
        auto r = reader_over(row.bytes);
        EXPECT_EQ(r.read_handle_reference(row.base), row.expected) << std::hex << int(row.bytes[0]);
        EXPECT_EQ(r.position(), row.bits_used) << std::hex << int(row.bytes[0]);
    }
}

TEST(BitReaderPatterns, TextBeforeR2007) {
    // Length 3: 'A' 'B' NUL -> "AB".
    auto a = reader_over(from_bits("01 00000011 01000001 01000010 00000000"));
    EXPECT_EQ(a.read_text(), "AB");
    // Length 2 holding only a byte-order mark.
    auto bom = reader_over(from_bits("01 00000010 11111111 11111110"));
    EXPECT_EQ(bom.read_text(), "");
    EXPECT_EQ(bom.position(), 26u);
    // A negative length reads nothing more.
    BitWriter w = writer_for(FormatFamily::AC15);
    w.write_bit_short(-5);
    w.write_raw_char('Z');
    auto neg = reader_over(finished(w));
    EXPECT_EQ(neg.read_text(), "");
    EXPECT_EQ(neg.position(), 18u);
    EXPECT_EQ(neg.read_raw_char(), 'Z');
    // A length past the end: only the bytes wholly inside the data count.
    auto cut = reader_over(from_bits("01 00000101 01000001 01000010"));
    EXPECT_EQ(cut.read_text(), "AB");
    EXPECT_LE(cut.byte_pos(), cut.end());
    // A UTF-16LE byte-order mark overrides the code page, NULs are removed.
    BitWriter ww = writer_for(FormatFamily::AC15);
    ww.write_bit_short(6);
    const std::uint8_t utf16[] = {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00};
    ww.write_raw_bytes(utf16);
    EXPECT_EQ(reader_over(finished(ww)).read_text(), "AB");
}

TEST(BitReaderPatterns, DecodeTextBytesKeepsNul) {
    const std::uint8_t plain[] = {'a', 0, 'b'};
    EXPECT_EQ(decode_text_bytes(Encoding::Windows1252, plain), std::string("a\0b", 3));
    const std::uint8_t utf8[] = {0xEF, 0xBB, 0xBF, 'o', 'k'};
    EXPECT_EQ(decode_text_bytes(Encoding::Windows1252, utf8), "ok");
    const std::uint8_t be[] = {0xFE, 0xFF, 0x00, 'H'};
    EXPECT_EQ(decode_text_bytes(Encoding::Windows1252, be), "H");
}

// The escapes that files before AC1021 hold for what their code page lacks
// read as the characters; what only looks like one stays as written.
TEST(BitReaderPatterns, UnicodeEscapesReadAsTheirCharacters) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\U+4E2D\\U+6587", "中文"},
        {"a\\U+00e9b", "aéb"},                  // either case of the digits
        {"\\U+D83D\\U+DE00!", "😀!"},           // a surrogate pair
        {"\\U+D83D.", "\\U+D83D."},             // a lone surrogate stays
        {"\\U+0000", "\\U+0000"},
        {"\\U+12G4 \\U+12", "\\U+12G4 \\U+12"}, // not four digits
        {"\\\\U+4E2D", "\\\\U+4E2D"},         // an MTEXT backslash, then text
        {"\\\\\\U+4E2D", "\\\\中"},
        {"\\P\\U+4E2D", "\\P中"},
        {"U+4E2D", "U+4E2D"},
    };
    for (const auto& [text, expected] : cases) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        EXPECT_EQ(decode_text_bytes(Encoding::Windows1252, bytes), expected) << text;
    }
    // Escapes decode the same way in a text of any code page.
    const std::uint8_t gbk[] = {0xD6, 0xD0, '\\', 'U', '+', '0', '4', '1', '0'};
    EXPECT_EQ(decode_text_bytes(Encoding::Gbk, gbk), "中А");
}

TEST(BitReaderPatterns, TextFromR2007WithoutStringStream) {
    BitWriter w(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    w.write_bit_short(3);
    const std::uint8_t units[] = {'H', 0, 0, 0, 0xE9, 0x00};  // "H", NUL, "é"
    w.write_raw_bytes(units);
    auto r = reader_over(finished(w), DwgVersion::AC1021);
    EXPECT_EQ(r.read_text(), "H\xC3\xA9");
}

TEST(BitReaderPatterns, ColoursBeforeR2004) {
    const std::pair<std::int16_t, Color> rows[] = {
        {0, Color::by_block()},    {5, Color::index(5)},      {256, Color::by_layer()},
        {257, Color::none()},      {300, Color::index(7)},    {-3, Color::index(3)},
        {-400, Color::index(255)}, {-32768, Color::index(255)}};
    for (auto [number, expected] : rows) {
        BitWriter w = writer_for(FormatFamily::AC15);
        w.write_bit_short(number);
        EXPECT_EQ(reader_over(finished(w)).read_cmc_color(), expected) << number;
        EXPECT_EQ(reader_over(finished(w)).read_enc_color(), (EncColor{expected, 0, false})) << number;
    }
}

TEST(BitReaderPatterns, ColoursFromR2004) {
    const std::pair<std::uint32_t, Color> rows[] = {{0xC3000000u, Color::by_block()},
                                                    {0xC3000005u, Color::index(5)},
                                                    {0xC2102030u, Color::rgb(0x10, 0x20, 0x30)},
                                                    {0xC8000000u, Color::none()},
                                                    {0xC0000000u, Color::by_layer()}};
    for (auto [word, expected] : rows) {
        BitWriter w = writer_for(FormatFamily::AC18);
        w.write_bit_short(0);
        w.write_bit_long(static_cast<std::int32_t>(word));
        w.write_raw_char(3);  // colour name and book name follow
        w.write_text("name");
        w.write_text("book");
        w.write_raw_char(0x77);
        auto r = reader_over(finished(w), DwgVersion::AC1018);
        EXPECT_EQ(r.read_cmc_color(), expected) << std::hex << word;
        EXPECT_EQ(r.read_raw_char(), 0x77);
    }
    // ENC: transparency with ByBlock, a colour book with None.
    BitWriter w = writer_for(FormatFamily::AC18);
    w.write_bit_short(0x2000);
    w.write_bit_long(0x03000040);
    w.write_bit_short(static_cast<std::int16_t>(0xC101));
    w.write_bit_short(static_cast<std::int16_t>(0x8000));
    w.write_bit_long(static_cast<std::int32_t>(0xC8000000u));  // true colour black here, not None
    w.write_bit_short(static_cast<std::int16_t>(0x8000));
    w.write_bit_long(static_cast<std::int32_t>(0xC1000000u));
    auto r = reader_over(finished(w), DwgVersion::AC1018);
    EXPECT_EQ(r.read_enc_color(), (EncColor{Color::by_block(), 0xBF, false, 0x03000040}));
    EXPECT_EQ(r.read_enc_color(), (EncColor{Color::none(), 0, true}));
    EXPECT_EQ(r.read_enc_color(), (EncColor{Color::rgb(0, 0, 0), 0, false}));
    EXPECT_EQ(r.read_enc_color(), (EncColor{Color::by_block(), 0, false}));
}

// A transparency word that the transparency does not give back (by block,
// another method byte) is kept and written back as read; one that no
// longer gives the colour's transparency is not.
TEST(BitReaderPatterns, KeptTransparencyWordsAreWrittenBack) {
    const struct {
        std::uint32_t word;
        std::uint8_t transparency;  // of the colour written
        std::uint32_t written;
    } rows[] = {{0x01000000u, 0, 0x01000000u}, {0x03000040u, 0xBF, 0x03000040u}, {0x01000000u, 0x40, 0x020000BFu}};
    for (const auto& t : rows) {
        BitWriter in = writer_for(FormatFamily::AC18);
        in.write_bit_short(0x2100);  // by layer, with a transparency word
        in.write_bit_long(static_cast<std::int32_t>(t.word));
        EncColor c = reader_over(finished(in), DwgVersion::AC1018).read_enc_color();
        EXPECT_EQ(c.transparency_word, std::optional<std::uint32_t>(t.word)) << std::hex << t.word;
        c.transparency = t.transparency;
        BitWriter back = writer_for(FormatFamily::AC18), want = writer_for(FormatFamily::AC18);
        back.write_enc_color(c);
        want.write_bit_short(0x2100);
        want.write_bit_long(static_cast<std::int32_t>(t.written));
        EXPECT_EQ(finished(back), finished(want)) << std::hex << t.word;
    }
}

// A damaged count does not size an allocation beyond the data.
TEST(BitReaderPatterns, RawBytesBoundedByTheData) {
    auto r = reader_over({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    r.read_bits(8);
    const std::vector<std::uint8_t> got = r.read_raw_bytes(0xFFFFFFF0u);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(r.is_past_end());
    EXPECT_EQ(r.read_raw_bytes(std::size_t{1} << 40).size(), 0u);
    EXPECT_EQ(r.read_bit_short(), 0);
    // Within a few bytes of the end the count is kept, the missing bytes 0.
    auto s = reader_over({7, 8});
    EXPECT_EQ(s.read_raw_bytes(4), (std::vector<std::uint8_t>{7, 8, 0, 0}));
}

TEST(BitReaderPatterns, RawBytesOffBoundary) {
    auto r = reader_over({0xAB, 0xCD, 0xEF});
    EXPECT_EQ(r.read_bits(4), 0xA);
    EXPECT_EQ(r.read_raw_bytes(2), (std::vector<std::uint8_t>{0xBC, 0xDE}));
    // One byte not wholly inside the data reads as 0.
    EXPECT_EQ(r.read_raw_bytes(2), (std::vector<std::uint8_t>{0x00, 0x00}));
    EXPECT_EQ(r.byte_pos(), r.end());
    EXPECT_TRUE(r.read_raw_bytes(0).empty());
    BitCursor cursor{r.bytes().data(), 3, 4};
    EXPECT_EQ(cursor.read_byte_at_bit(), 0xBC);
    EXPECT_EQ(cursor.read_byte_at_bit(), 0xDE);
    EXPECT_EQ(cursor.read_byte_at_bit(), 0xF0);
    EXPECT_EQ(cursor.read_byte_at_bit(), 0x00);
}

TEST(BitReaderPatterns, DoubleWithDefault) {
    const double d = 1234.5678;
    const auto bits = std::bit_cast<std::uint64_t>(d);
    // Code 01: four bytes replace the low four bytes.
    BitWriter w = writer_for(FormatFamily::AC15);
    w.write_bit_pair(1);
    const std::uint8_t four[] = {1, 2, 3, 4};
    w.write_raw_bytes(four);
    w.write_bit_pair(2);
    const std::uint8_t six[] = {5, 6, 1, 2, 3, 4};
    w.write_raw_bytes(six);
    w.write_bit_pair(0);
    auto r = reader_over(finished(w));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.read_bit_double_default(d)), (bits & ~0xFFFFFFFFull) | 0x04030201ull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.read_bit_double_default(d)),
              (bits & ~0xFFFFFFFFFFFFull) | 0x060504030201ull);
    EXPECT_EQ(r.read_bit_double_default(d), d);
}

// --- the string stream -----------------------------------------------------

TEST(StringStream, SizeWordsAndFlag) {
    // Flag 0: no strings, the reader goes to the end.
    auto none = reader_over(from_bits("1111 0"), DwgVersion::AC1021);
    EXPECT_EQ(none.locate_string_stream(4), 4);
    EXPECT_TRUE(none.no_string_stream());
    EXPECT_EQ(none.string_bit_pos(), -1);
    EXPECT_EQ(none.position(), 8u);
    EXPECT_EQ(none.read_text(), "");
    EXPECT_EQ(none.read_bit_short(), 0);

    // Two size words: 0x8005 then, 16 bits below it, 2: size 5 + 2 * 2^15.
    const std::int64_t size = 5 + 2 * 32768;
    const std::int64_t words_start = size + 8;  // the strings start at bit 8
    BitWriter w(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    w.write_raw_char(0xEE);
    w.set_bit_position(static_cast<std::uint64_t>(words_start));
    w.write_raw_short(2);
    w.write_raw_short(0x8005);
    w.write_bit(true);
    w.align_to_byte();
    auto r = reader_over(finished(w), DwgVersion::AC1021);
    EXPECT_EQ(r.locate_string_stream(words_start + 32), 8);
    EXPECT_EQ(r.string_end_bit(), words_start);
    EXPECT_EQ(r.position(), 8u);

    // A size reaching before the data is damage: no strings.
    auto bad = reader_over(from_bits("11111111 11111111 1"), DwgVersion::AC1021);
    EXPECT_EQ(bad.locate_string_stream(16), 16);
    EXPECT_TRUE(bad.no_string_stream());
    auto negative = reader_over({0xFF}, DwgVersion::AC1021);
    EXPECT_EQ(negative.locate_string_stream(-1), -1);
    EXPECT_TRUE(negative.no_string_stream());
}

TEST(StringStream, MergedRecordReadsBack) {
    for (DwgVersion version : {DwgVersion::AC1021, DwgVersion::AC1024}) {
        auto m = new_merged_stream_writer(stream_format_family(version), version, Encoding::Windows1252);
        m.reserve_size_field();
        m.data.write_bit_short(77);
        m.text_writer().write_text("first");
        m.data.write_bit_double(2.5);
        m.text_writer().write_text("zweite \xC3\xBC");
        m.write_string_stream_bit(true);
        m.handles.write_handle_reference(5, 0x1234);
        m.handles.write_handle_reference(6, 0);
        const std::vector<std::uint8_t> bytes = m.merge_streams();
        const auto shared = share_bytes(bytes);
        // The size field holds the bit position of the handle stream.
        const std::uint32_t size = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
        EXPECT_EQ(static_cast<std::int64_t>(size), m.handle_stream_bit);

        ObjectReader record;
        record.version = version;
        record.own_handle = 0x40;
        record.main = new_bit_reader(shared, bytes.size(), version, Encoding::Windows1252);
        record.main.read_raw_long();
        record.strings = new_bit_reader(shared, bytes.size(), version, Encoding::Windows1252);
        record.strings->locate_string_stream(static_cast<std::int64_t>(size) - 1);
        record.handles = new_bit_reader(shared, bytes.size(), version, Encoding::Windows1252);
        record.handles->set_position(size);
        EXPECT_EQ(record.main.read_bit_short(), 77);
        EXPECT_EQ(record.read_text(), "first");
        EXPECT_EQ(record.main.read_bit_double(), 2.5);
        EXPECT_EQ(record.read_text(), "zweite \xC3\xBC");
        EXPECT_TRUE(record.read_string_stream_bit());
        EXPECT_EQ(record.read_handle(), 0x1234u);
        EXPECT_EQ(record.read_handle(), 0x41u);
        EXPECT_EQ(record.copy_record_bytes(), bytes);
        EXPECT_EQ(record.copy_record_bytes(3).size(), 3u);
        EXPECT_EQ(record.copy_record_bytes(1000).size(), bytes.size());
    }
}

TEST(StringStream, FullCmcColourNamesFromStringStream) {
    auto m = new_merged_stream_writer(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    m.data.write_bit_short(0);
    m.data.write_bit_long(static_cast<std::int32_t>(0xC3000009u));
    m.data.write_raw_char(1);
    m.text_writer().write_text("Colour name");
    m.data.write_raw_char(0x42);
    const auto bytes = m.merge_streams();
    const auto shared = share_bytes(bytes);
    ObjectReader record;
    record.main = new_bit_reader(shared, bytes.size(), DwgVersion::AC1021, Encoding::Windows1252);
    record.strings = record.main;
    EXPECT_GT(record.strings->locate_string_stream(m.handle_stream_bit - 1), 0);
    EXPECT_EQ(record.read_full_cmc_color(), Color::index(9));
    EXPECT_EQ(record.read_raw_char(), 0x42);

    // By version: the colour number before AC1018.
    BitWriter old_form = writer_for(FormatFamily::AC15);
    old_form.write_cmc_color(Color::index(4));
    ObjectReader old_record;
    old_record.version = DwgVersion::AC1015;
    old_record.main = reader_over(finished(old_form), DwgVersion::AC1015);
    EXPECT_EQ(old_record.read_cmc_color(), Color::index(4));
    record.main.set_position(0);
    record.version = DwgVersion::AC1021;
    record.strings->locate_string_stream(m.handle_stream_bit - 1);
    EXPECT_EQ(record.read_cmc_color(), Color::index(9));
}

// --- writing ---------------------------------------------------------------

TEST(BitWriterPatterns, Numbers) {
    const std::pair<std::int16_t, const char*> shorts[] = {{0, "10"},
                                                           {256, "11"},
                                                           {255, "01 11111111"},
                                                           {257, "00 00000001 00000001"},
                                                           {-1, "00 11111111 11111111"}};
    for (auto [value, expected] : shorts) {
        BitWriter w = writer_for(FormatFamily::AC15);
        w.write_bit_short(value);
        EXPECT_EQ(written_bits(w, w.position()), digits(expected)) << value;
    }
    const std::pair<std::int32_t, const char*> longs[] = {
        {0, "10"}, {7, "01 00000111"}, {300, "00 00101100 00000001 00000000 00000000"},
        {-1, "00 11111111 11111111 11111111 11111111"}};
    for (auto [value, expected] : longs) {
        BitWriter w = writer_for(FormatFamily::AC15);
        w.write_bit_long(value);
        EXPECT_EQ(written_bits(w, w.position()), digits(expected)) << value;
    }
    BitWriter d = writer_for(FormatFamily::AC15);
    d.write_bit_double(-0.0);
    d.write_bit_double(1.0);
    EXPECT_EQ(written_bits(d, d.position()), "1001");
    d.write_bit_double(std::nan(""));
    EXPECT_EQ(d.position(), 4u + 2 + 64);

    BitWriter dd = writer_for(FormatFamily::AC15);
    dd.write_bit_double_default(3.5, 3.5);
    EXPECT_EQ(dd.position(), 2u);
    const double low = std::bit_cast<double>(std::bit_cast<std::uint64_t>(3.5) ^ 1);
    dd.write_bit_double_default(low, 3.5);
    EXPECT_EQ(dd.position(), 2u + 2 + 32);
    EXPECT_EQ(written_bits(dd, 4), "0001");

    BitWriter bll = writer_for(FormatFamily::AC15);
    bll.write_bit_long_long(0);
    bll.write_bit_long_long(0x1234);
    EXPECT_EQ(written_bits(bll, bll.position()), digits("000 010 00110100 00010010"));
}

TEST(BitWriterPatterns, ObjectTypeAndHandles) {
    BitWriter w4 = writer_for(FormatFamily::AC24);
    w4.write_object_type(0x1F4);
    w4.write_object_type(0x2F0);
    EXPECT_EQ(written_bits(w4, w4.position()), digits("01 00000100  10 11110000 00000010"));
    BitWriter w3 = writer_for(FormatFamily::AC21);
    w3.write_object_type(0x1F4);
    EXPECT_EQ(written_bits(w3, w3.position()), digits("00 11110100 00000001"));

    BitWriter h = writer_for(FormatFamily::AC15);
    h.write_handle_reference(5, 0);
    h.write_handle_reference(3, 0x1234);
    EXPECT_EQ(h.buffer(), (std::vector<std::uint8_t>{0x50, 0x32, 0x12, 0x34}));
}

TEST(BitWriterPatterns, Texts) {
    BitWriter empty = writer_for(FormatFamily::AC24);
    empty.write_text("");
    EXPECT_EQ(written_bits(empty, empty.position()), "10");

    // Outside the Basic Multilingual Plane: two code units, and the count says so.
    BitWriter wide(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    wide.write_text("\xF0\x9F\x98\x80");
    EXPECT_EQ(written_bits(wide, 10), digits("01 00000010"));
    EXPECT_EQ(wide.position(), 10u + 32);
    auto r = reader_over(finished(wide), DwgVersion::AC1021);
    EXPECT_EQ(r.read_text(), "\xF0\x9F\x98\x80");

    // A NUL inside a text is written and dropped when reading.
    for (FormatFamily family : {FormatFamily::AC15, FormatFamily::AC21}) {
        BitWriter w(family, family == FormatFamily::AC15 ? DwgVersion::AC1015 : DwgVersion::AC1021,
                    Encoding::Windows1252);
        w.write_text(std::string("a\0b", 3));
        EXPECT_EQ(reader_over(finished(w), w.version()).read_text(), "ab");
    }

    // A character the code page lacks becomes the "\U+XXXX" escape that CAD
    // programs read in texts; reading turns the escape back into it.
    BitWriter cp = writer_for(FormatFamily::AC15);
    cp.write_text("\xE2\x82\xAC\xE6\x97\xA5");  // euro sign (in 1252), then a CJK character (not)
    const std::vector<std::uint8_t> cp_bytes = finished(cp);
    auto raw = reader_over(cp_bytes);
    std::string stored(static_cast<std::size_t>(std::max<std::int16_t>(raw.read_bit_short(), 0)), '\0');
    for (char& c : stored) c = static_cast<char>(raw.read_raw_char());
    EXPECT_EQ(stored, std::string("\x80\\U+65E5\0", 9));
    EXPECT_EQ(reader_over(cp_bytes).read_text(), "\xE2\x82\xAC\xE6\x97\xA5");

    // Too long for the 16-bit length: cut at a whole character.
    std::string long_text(40000, 'y');
    for (FormatFamily family : {FormatFamily::AC15, FormatFamily::AC21}) {
        BitWriter w(family, family == FormatFamily::AC15 ? DwgVersion::AC1015 : DwgVersion::AC1021,
                    Encoding::Windows1252);
        w.write_text(long_text);
        EXPECT_EQ(reader_over(finished(w), w.version()).read_text(), std::string(32767, 'y'));
    }
    std::string emoji_text(32766, 'e');
    emoji_text += "\xF0\x9F\x98\x80";
    BitWriter w(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    w.write_text(emoji_text);
    EXPECT_EQ(reader_over(finished(w), DwgVersion::AC1021).read_text(), std::string(32766, 'e'));
}

// Before AC1021 a text is its code-page bytes after a BS length; from AC1014
// on the length counts a closing NUL, which follows the bytes, as real files
// hold it. Reading takes either form.
TEST(BitWriterPatterns, CodePageTextsCountTheirClosingNul) {
    struct Row {
        FormatFamily family;
        DwgVersion version;
        const char* bits;  // BS length (01 and a byte), then the bytes
    };
    const Row rows[] = {
        {FormatFamily::AC12, DwgVersion::AC1012, "01 00000010 01100001 01100010"},
        {FormatFamily::AC12, DwgVersion::AC1014, "01 00000011 01100001 01100010 00000000"},
        {FormatFamily::AC15, DwgVersion::AC1015, "01 00000011 01100001 01100010 00000000"},
        {FormatFamily::AC18, DwgVersion::AC1018, "01 00000011 01100001 01100010 00000000"},
    };
    for (const Row& row : rows) {
        BitWriter w(row.family, row.version, Encoding::Windows1252);
        w.write_text("ab");
        const std::string expected = digits(row.bits);
        EXPECT_EQ(written_bits(w, w.position()), expected) << display_dwg_version(row.version);
        EXPECT_EQ(reader_over(finished(w), row.version).read_text(), "ab") << display_dwg_version(row.version);
        // Encoded through the code page: the same closing NUL.
        BitWriter e(row.family, row.version, Encoding::Windows1252);
        e.write_text("\xC3\xA9");  // e acute, one byte in windows-1252
        EXPECT_EQ(written_bits(e, e.position()), digits(row.version == DwgVersion::AC1012
                                                            ? "01 00000001 11101001"
                                                            : "01 00000010 11101001 00000000"));
        EXPECT_EQ(reader_over(finished(e), row.version).read_text(), "\xC3\xA9");
        // An empty text is a zero length alone.
        BitWriter empty(row.family, row.version, Encoding::Windows1252);
        empty.write_text("");
        EXPECT_EQ(written_bits(empty, empty.position()), "10");
    }
    // The other form reads alike: AC1015 bytes without the NUL, AC1012 bytes with it.
    EXPECT_EQ(reader_over(from_bits(digits("01 00000010 01100001 01100010")), DwgVersion::AC1015).read_text(), "ab");
    EXPECT_EQ(reader_over(from_bits(digits("01 00000011 01100001 01100010 00000000")), DwgVersion::AC1012).read_text(),
              "ab");
}

TEST(BitWriterPatterns, Colours) {
    const std::pair<Color, std::int16_t> nearest[] = {{Color::rgb(255, 0, 0), 1},
                                                      {Color::rgb(254, 1, 1), 1},
                                                      {Color::rgb(255, 255, 255), 7},
                                                      {Color::rgb(0, 0, 0), 18},  // (38, 0, 0); (0, 38, 0) ties later
                                                      {Color::rgb(165, 82, 82), 13}};
    for (auto [colour, index] : nearest) {
        BitWriter w = writer_for(FormatFamily::AC15);
        w.write_cmc_color(colour);
        EXPECT_EQ(reader_over(finished(w)).read_bit_short(), index) << colour.rgb_value();
    }

    BitWriter full = writer_for(FormatFamily::AC18);
    full.write_cmc_color(Color::index(5));
    const std::uint64_t written = full.position();
    auto r = reader_over(finished(full), DwgVersion::AC1018);
    EXPECT_EQ(r.read_bit_short(), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(r.read_bit_long()), 0xC3000005u);
    EXPECT_EQ(r.read_raw_char(), 0);
    EXPECT_EQ(r.position(), written);

    BitWriter enc = writer_for(FormatFamily::AC18);
    enc.write_enc_color(Color::by_block(), 0, false);
    EXPECT_EQ(written_bits(enc, enc.position()), "10");
    enc.write_enc_color(Color::index(3), 0x40, false);
    enc.write_enc_color(Color::rgb(255, 0, 0), 0, true);
    auto e = reader_over(finished(enc), DwgVersion::AC1018);
    EXPECT_EQ(e.read_bit_short(), 0);
    EXPECT_EQ(e.read_bit_short(), 0x2003);
    // Method byte 2, as real drawings store the word.
    EXPECT_EQ(static_cast<std::uint32_t>(e.read_bit_long()), 0x020000BFu);
    EXPECT_EQ(static_cast<std::uint16_t>(e.read_bit_short()), 0xC001);
}

TEST(BitWriterPatterns, Palette) {
    const std::uint8_t expected[][3] = {{0, 0, 0},       {255, 0, 0},     {255, 255, 0},   {0, 255, 0},
                                        {0, 255, 255},   {0, 0, 255},     {255, 0, 255},   {255, 255, 255},
                                        {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {255, 127, 127},
                                        {165, 0, 0},     {165, 82, 82},   {127, 0, 0},     {127, 63, 63},
                                        {76, 0, 0},      {76, 38, 38},    {38, 0, 0},      {38, 19, 19},
                                        {255, 63, 0},    {255, 159, 127}, {165, 41, 0}};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(kColorPalette[3 * i + c], expected[i][c]) << i << " " << c;
    const std::uint8_t greys[] = {51, 91, 132, 173, 214, 255};
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(kColorPalette[3 * (250 + i) + c], greys[i]);
    // The hues go round: 50 is yellow, 90 green, 130 cyan, 170 blue, 210 magenta.
    EXPECT_EQ(nearest_color_index(255, 255, 0), 2);  // 2 comes before 50
    EXPECT_EQ(kColorPalette[3 * 170 + 2], 255);
    EXPECT_EQ(kColorPalette[3 * 61], 223);  // (223, 255, 127)
}

TEST(BitWriterPatterns, BytePositioning) {
    BitWriter w = writer_for(FormatFamily::AC15);
    w.write_raw_char(0xFF);
    w.write_raw_char(0xFF);
    w.set_bit_position(4);
    w.write_bits(0, 4);      // clears the low half of byte 0
    w.flush_pending_byte();  // nothing partial: no change
    w.set_bit_position(10);
    w.write_bit(false);  // merged into byte 1, keeping its other bits
    w.flush_pending_byte();
    EXPECT_EQ(w.buffer(), (std::vector<std::uint8_t>{0xF0, 0xDF}));
    EXPECT_EQ(w.byte_pos(), 2u);
    w.set_bit_position(40);  // beyond the end: zero bytes fill the gap
    EXPECT_EQ(w.buffer().size(), 5u);
    w.write_bit(true);
    w.align_to_byte();
    EXPECT_EQ(w.buffer(), (std::vector<std::uint8_t>{0xF0, 0xDF, 0, 0, 0, 0x80}));
}

TEST(MergedStreams, Layouts) {
    // AC1021 without strings: the data, one 0 bit, the handles right after it.
    auto m21 = new_merged_stream_writer(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    m21.reserve_size_field();
    m21.data.write_bits(0b101, 3);
    m21.handles.write_raw_char(0x51);
    const auto bytes21 = m21.merge_streams();
    EXPECT_EQ(bytes21[0], 32 + 3 + 1);  // size field: data bits plus the flag
    EXPECT_EQ(m21.handle_stream_bit, 36);
    EXPECT_EQ(bytes21, (std::vector<std::uint8_t>{36, 0, 0, 0, 0b10100101, 0b00010000}));
    EXPECT_TRUE(m21.data.buffer().empty());

    // AC1015 with a size field: it holds the data bits, the handles start there.
    auto m15 = new_merged_stream_writer(FormatFamily::AC15, DwgVersion::AC1015, Encoding::Windows1252);
    m15.reserve_size_field();
    m15.data.write_bits(0b11, 2);
    m15.handles.write_raw_char(0x51);
    const auto bytes15 = m15.merge_streams();
    EXPECT_EQ(bytes15, (std::vector<std::uint8_t>{34, 0, 0, 0, 0b11010100, 0b01000000}));
    EXPECT_EQ(m15.handle_stream_bit, 34);

    // AC1018 without a size field: the handles start on a whole byte.
    auto m18 = new_merged_stream_writer(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
    m18.data.write_bit(true);
    m18.write_string_stream_bit(true);
    m18.handles.write_raw_char(0x51);
    EXPECT_EQ(m18.merge_streams(), (std::vector<std::uint8_t>{0b11000000, 0x51}));
    EXPECT_EQ(m18.handle_stream_bit, 8);

    // Header writer: one stream before AC1021, three from it.
    auto plain = new_header_stream_writer(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
    EXPECT_FALSE(plain.is_merged());
    EXPECT_EQ(&plain.text_writer(), &plain.data_writer());
    auto merged = new_header_stream_writer(FormatFamily::AC24, DwgVersion::AC1024, Encoding::Windows1252);
    ASSERT_TRUE(merged.is_merged());
    EXPECT_EQ(&merged.text_writer(), &merged.merged()->strings);
    merged.write_header_bit(true);
    merged.write_header_bit_double(1.0);
    merged.write_header_raw_char(0xFF);
    EXPECT_EQ(merged.merged()->data.position(), 1u + 2 + 8);

    // Clearing keeps nothing of the last record.
    m21.clear();
    EXPECT_EQ(m21.strings.position(), 0u);
    EXPECT_EQ(m21.size_field_bit, -1);
    EXPECT_FALSE(m21.size_field_reserved);
}

TEST(MergedStreams, LongStringStreamUsesTwoSizeWords) {
    auto m = new_merged_stream_writer(FormatFamily::AC24, DwgVersion::AC1024, Encoding::Windows1252);
    m.reserve_size_field();
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back("text number " + std::to_string(i) + std::string(20, 'q'));
    for (const auto& t : texts) m.text_writer().write_text(t);
    const std::uint64_t string_bits = m.strings.position();
    ASSERT_GT(string_bits, 0x7FFFu);
    const auto bytes = m.merge_streams();
    const std::uint32_t size = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    EXPECT_EQ(size, 32 + string_bits + 33);
    auto r = new_bit_reader(share_bytes(bytes), bytes.size(), DwgVersion::AC1024, Encoding::Windows1252);
    EXPECT_EQ(r.locate_string_stream(size - 1), 32);
    for (const auto& t : texts) EXPECT_EQ(r.read_text(), t);
}

// Streams of random bits: `data` with the size field after a few bits when
// asked, `strings` and `handles` of the given lengths in bits.
void fill_streams(MergedStreamWriter& m, std::uint32_t seed, bool size_field, std::uint64_t data_bits,
                  std::uint64_t string_bits, std::uint64_t handle_bits) {
    std::mt19937 rng(seed);
    const auto fill = [&](BitWriter& w, std::uint64_t bits) {
        for (std::uint64_t i = 0; i < bits;) {
            const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(1 + rng() % 8, bits - i));
            w.write_bits(static_cast<std::uint8_t>(rng()), n);
            i += n;
        }
    };
    const std::uint64_t lead = std::min<std::uint64_t>(data_bits, rng() % 12);
    fill(m.data, lead);
    if (size_field) m.reserve_size_field();
    fill(m.data, data_bits - lead);
    fill(m.strings, string_bits);
    fill(m.handles, handle_bits);
}

TEST(MergedStreams, JoinedOntoAnOutputEqualsJoinedInPlace) {
    std::mt19937 rng(1207);
    int cases = 0;
    for (FormatFamily family : {FormatFamily::AC15, FormatFamily::AC18, FormatFamily::AC21, FormatFamily::AC24}) {
        for (bool size_field : {false, true}) {
            for (std::uint64_t string_bits : {0u, 1u, 7u, 8u, 13u, 200u, 0x7FFFu, 0x8000u, 0x8005u}) {
                for (int round = 0; round < 6; ++round, ++cases) {
                    const std::uint64_t data_bits = rng() % 160;
                    const std::uint64_t handle_bits = round == 0 ? 0 : rng() % 90;
                    const auto seed = static_cast<std::uint32_t>(rng());
                    auto in_place = new_merged_stream_writer(family, DwgVersion::AC1024, Encoding::Windows1252);
                    auto onto = new_merged_stream_writer(family, DwgVersion::AC1024, Encoding::Windows1252);
                    fill_streams(in_place, seed, size_field, data_bits, string_bits, handle_bits);
                    fill_streams(onto, seed, size_field, data_bits, string_bits, handle_bits);
                    const auto expected = in_place.merge_streams();

                    // Joined after bytes already in the output, as records are.
                    std::vector<std::uint8_t> out(static_cast<std::size_t>(rng() % 5), 0xEE);
                    const std::size_t before = out.size();
                    const std::size_t length = onto.close_streams();
                    EXPECT_EQ(onto.handle_stream_bit, in_place.handle_stream_bit);
                    onto.append_joined(out);
                    ASSERT_EQ(length, expected.size());
                    ASSERT_EQ(std::vector<std::uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(before), out.end()),
                              expected)
                        << "family " << int(family) << " size field " << size_field << " data " << data_bits
                        << " strings " << string_bits << " handles " << handle_bits;
                    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before)),
                              std::vector<std::uint8_t>(before, 0xEE));
                }
            }
        }
    }
    EXPECT_EQ(cases, 4 * 2 * 9 * 6);

    // A data stream rewound into its bytes (and left there) is joined in place.
    for (bool separate : {false, true}) {
        const FormatFamily family = separate ? FormatFamily::AC24 : FormatFamily::AC15;
        auto in_place = new_merged_stream_writer(family, DwgVersion::AC1024, Encoding::Windows1252);
        auto onto = new_merged_stream_writer(family, DwgVersion::AC1024, Encoding::Windows1252);
        for (MergedStreamWriter* m : {&in_place, &onto}) {
            fill_streams(*m, 99, true, 70, separate ? 20 : 0, 30);
            m->data.set_bit_position(45);
            m->data.write_bits(0b101, 3);
        }
        const auto expected = in_place.merge_streams();
        std::vector<std::uint8_t> out;
        EXPECT_EQ(onto.close_streams(), expected.size());
        onto.append_joined(out);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(onto.handle_stream_bit, in_place.handle_stream_bit);
    }
}

// --- past the end ------------------------------------------------------------

TEST(PastTheEnd, EverythingReadsAsZeroOrDefault) {
    for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                               DwgVersion::AC1024}) {
        for (std::size_t size : {0u, 1u, 3u}) {
            std::vector<std::uint8_t> bytes(size, 0);
            // end is clamped to the data
            auto r = new_bit_reader(share_bytes(bytes), size + 100, version, Encoding::ShiftJis);
            EXPECT_EQ(r.end(), size);
            r.read_raw_bytes(size);
            for (int round = 0; round < 3; ++round) {
                EXPECT_FALSE(r.read_bit());
                EXPECT_EQ(r.read_bit_short(), 0);
                EXPECT_EQ(r.read_bit_long(), 0);
                EXPECT_EQ(r.read_bit_long_long(), 0u);
                EXPECT_EQ(r.read_bit_double(), 0.0);
                EXPECT_EQ(r.read_bit_double_default(4.25), 4.25);
                EXPECT_EQ(r.read_raw_double(), 0.0);
                EXPECT_EQ(r.read_handle_reference(0x77), 0u);
                EXPECT_EQ(r.read_text(), "");
                EXPECT_EQ(r.read_object_type(), 0u);
                EXPECT_EQ(r.read_raw_bytes(5), std::vector<std::uint8_t>(5, 0));
                EXPECT_FALSE(r.read_string_stream_bit());
                r.read_cmc_color();
                r.read_enc_color();
                EXPECT_EQ(r.read_extrusion(), (Vector3{0, 0, 0}));
                EXPECT_LE(r.byte_pos(), r.end());
            }
            EXPECT_TRUE(r.is_past_end());
            EXPECT_EQ(r.remaining_bits(), 0u);
        }
    }
    // A default reader has no data at all.
    BitReader empty;
    EXPECT_EQ(empty.read_bit_long(), 0);
    EXPECT_EQ(empty.read_text(), "");
    EXPECT_EQ(empty.locate_string_stream(100), 100);
    ObjectReader record;
    EXPECT_EQ(record.read_handle(), 0u);
    EXPECT_TRUE(record.copy_record_bytes().empty());
}

TEST(PastTheEnd, BitDoubleAtTheLastBit) {
    auto r = reader_over({0xFE});
    EXPECT_EQ(r.read_bits(7), 0x7F);
    EXPECT_EQ(r.read_bit_double(), 0.0);
    EXPECT_EQ(r.byte_pos(), r.end());
}

TEST(PastTheEnd, SavedPositionPastTheEndStaysZero) {
    // A text read through the string stream jumps back to a main position
    // beyond the data; the reads after it still see zeros, not the last byte.
    BitWriter w(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Windows1252);
    w.write_text("hi");
    w.write_raw_char(0xFF);
    w.write_raw_char(0xFF);
    w.write_bits(0x3F, 6);  // the data ends in one bits up to its last byte
    auto r = reader_over(finished(w), DwgVersion::AC1021);
    r.set_string_bit_pos(0);
    r.set_position(r.end() * 8);
    EXPECT_EQ(r.read_bits(3), 0);
    EXPECT_EQ(r.read_text(), "hi");
    EXPECT_EQ(r.read_bits(5), 0);
    EXPECT_EQ(r.read_raw_char(), 0);
    EXPECT_EQ(r.position(), r.end() * 8 + 16);
}

TEST(ModularNumbers, StopAtSixtyFourBits) {
    // Eleven continuation bytes: only the groups that fit 64 bits are read.
    std::vector<std::uint8_t> bytes(11, 0xFF);
    bytes.push_back(0x01);
    std::size_t pos = 0;
    EXPECT_EQ(read_modular_char(bytes, pos), ~0ull);
    EXPECT_EQ(pos, 10u);
    pos = 0;
    EXPECT_EQ(read_signed_modular_char(bytes, pos), -1);  // all 64 value bits set
    EXPECT_EQ(pos, 10u);
    pos = 0;
    EXPECT_EQ(read_modular_short(bytes, pos), ~0ull);
    EXPECT_EQ(pos, 10u);
    // Signed: magnitude and sign, not two's complement.
    const std::vector<std::uint8_t> neg = {0x45};
    pos = 0;
    EXPECT_EQ(read_signed_modular_char(neg, pos), -5);
    // Truncated numbers stop at the end of the buffer.
    const std::vector<std::uint8_t> cut = {0x81};
    pos = 0;
    EXPECT_EQ(read_modular_short(cut, pos), 0x81u);
    EXPECT_EQ(pos, 1u);
    pos = 0;
    EXPECT_EQ(read_modular_char(cut, pos), 1u);
    EXPECT_EQ(pos, 1u);
}

}  // namespace
