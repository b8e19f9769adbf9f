// Writes every DWG data type with BitWriter and reads it back with BitReader,
// for each version whose encoding differs, at every bit alignment.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

using namespace tessark;

namespace {

// One value to write and the matching read. The check has to consume exactly the bits that the
// write produced, since the tests compare stream positions after it.
struct Case {
    std::string name;
    std::function<void(BitWriter&)> write;
    std::function<void(BitReader&, const std::string& where)> check;
};

// NaN differs from itself under ==, so NaNs are compared by their bits. Other values use ==, which
// treats 0.0 and -0.0 as equal.
bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    return a == b;
}

// Builds the list once for use with many streams. The write and check closures capture by value
// because they outlive the loop variables, and the order of the list is the order of the values in
// a shared stream.
std::vector<Case> build_cases() {
    std::vector<Case> cases;
    auto add = [&](std::string name, std::function<void(BitWriter&)> w,
                   std::function<void(BitReader&, const std::string&)> c) {
        cases.push_back({std::move(name), std::move(w), std::move(c)});
    };

    for (bool b : {false, true})
        add("B", [=](BitWriter& w) { w.write_bit(b); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_bit(), b) << at; });
    for (std::uint8_t v : {0, 1, 2, 3})
        add("BB", [=](BitWriter& w) { w.write_bit_pair(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_bit_pair(), v) << at; });
    for (std::uint8_t v : {0x00, 0x7F, 0x80, 0xFF})
        add("RC", [=](BitWriter& w) { w.write_raw_char(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_raw_char(), v) << at; });
    for (std::uint16_t v : {0, 1, 0x1234, 0xFFFF})
        add("RS", [=](BitWriter& w) { w.write_raw_short(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_raw_short(), v) << at; });
    for (std::uint32_t v : {0u, 1u, 0x12345678u, 0xFFFFFFFFu})
        add("RL", [=](BitWriter& w) { w.write_raw_long(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_raw_long(), v) << at; });

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0, 1.0, -1.0, 0.1, 1e300, -1e-300, inf, nan})
        add("RD", [=](BitWriter& w) { w.write_raw_double(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_TRUE(same_double(r.read_raw_double(), v)) << at; });

    // In a DWG bit short, 0 and 256 have forms of two bits, 1 to 255 take one extra byte and the
    // rest take two. The single byte is unsigned: 255 must not come back as -1.
    for (std::int16_t v : {0, 1, 255, 256, 257, -1, -256, 32767, -32768})
        add("BS " + std::to_string(v), [=](BitWriter& w) { w.write_bit_short(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_bit_short(), v) << at; });
    // Unlike the bit short, the bit long has no short form for 256, which therefore needs the full
    // four bytes.
    for (std::int32_t v : {0, 1, 255, 256, -1, 300, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()})
        add("BL " + std::to_string(v), [=](BitWriter& w) { w.write_bit_long(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_bit_long(), v) << at; });
    // The length prefix has three bits and counts bytes, so seven bytes are the limit and (1 <<
    // 56) - 1 is the largest value that fits. The pairs 255/256 and 65535/65536 step from one byte
    // to two and from two to three.
    for (std::uint64_t v : {0ull, 1ull, 255ull, 256ull, 65535ull, 65536ull, (1ull << 55) + 3, (1ull << 56) - 1})
        add("BLL " + std::to_string(v), [=](BitWriter& w) { w.write_bit_long_long(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_bit_long_long(), v) << at; });
    // 0.0 and 1.0 have forms of two bits; the others, including the subnormal 1e-310, are stored
    // in full.
    for (double v : {0.0, 1.0, -1.0, 2.5, 1e-310, -inf, nan})
        add("BD", [=](BitWriter& w) { w.write_bit_double(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_TRUE(same_double(r.read_bit_double(), v)) << at; });
    // Negative zero equals 0.0, takes the short form for zero and loses its sign. same_double
    // cannot see that, hence the separate signbit check.
    add("BD -0", [](BitWriter& w) { w.write_bit_double(-0.0); },
        [](BitReader& r, const std::string& at) {
            const double d = r.read_bit_double();
            EXPECT_EQ(d, 0.0) << at;
            EXPECT_FALSE(std::signbit(d)) << at;
        });

    // DD: equal, differing in the low four bytes, in bytes 4/5, in the top bytes.
    const double base = 1234.5678;
    // Flipping chosen bits places the difference exactly: 0x01 changes byte 0, 0xFF00000000 byte 4
    // and 0x0000FF0000000000 byte 5, counted from the low end.
    const auto bits = std::bit_cast<std::uint64_t>(base);
    const std::vector<std::pair<double, double>> dd = {
        {base, base},
        {std::bit_cast<double>(bits ^ 0x01), base},
        {std::bit_cast<double>(bits ^ 0xFF00000000ull), base},
        {std::bit_cast<double>(bits ^ 0x0000FF0000000000ull), base},
        {-7.0, base},
        {0.0, -0.0},
        {nan, nan},
        {3.0, 0.0},
    };
    for (auto [value, def] : dd)
        add("DD", [=](BitWriter& w) { w.write_bit_double_default(value, def); },
            [=](BitReader& r, const std::string& at) {
                // The reader must get the same default as the writer, because the stream may hold
                // just the bytes that differ from it.
                const double got = r.read_bit_double_default(def);
                // For the pair 0.0 and -0.0 either sign passes. The NaN pair fails this comparison
                // and goes to the else branch, where its bits are compared.
                if (value == def) EXPECT_TRUE(same_double(got, def)) << at;
                else EXPECT_TRUE(same_double(got, value)) << at;
            });

    add("2RD", [](BitWriter& w) { w.write_2raw_double({1.5, -2.25}); },
        [](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_2raw_double(), (Vector2{1.5, -2.25})) << at; });
    add("2BD", [](BitWriter& w) { w.write_2bit_double({0.0, 1.0}); },
        [](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_2bit_double(), (Vector2{0.0, 1.0})) << at; });
    // The middle zero takes two bits between two full doubles, so the third coordinate starts at a
    // different bit offset from the first.
    add("3BD", [](BitWriter& w) { w.write_3bit_double({3.0, 0.0, -1e9}); },
        [](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_3bit_double(), (Vector3{3.0, 0.0, -1e9})) << at; });
    // The default direction (0, 0, 1) has a form of one bit from AC1015 on. (0, 0, -1) differs
    // from it in the sign of Z alone, so a shortcut that tested just X and Y would fail here.
    for (Vector3 v : {Vector3{0, 0, 1}, Vector3{0, 0, -1}, Vector3{0.6, 0.8, 0}})
        add("BE", [=](BitWriter& w) { w.write_extrusion(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_extrusion(), v) << at; });
    for (double v : {0.0, 1.0, 12.5})
        add("BT", [=](BitWriter& w) { w.write_bit_thickness(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_bit_thickness(), v) << at; });
    // From AC1024 on, types up to 0xFF take one byte and 0x1F0 to 0x2EF take one byte counted from
    // 0x1F0: 0x1F4 is stored as 4 and 0x2EF as 0xFF. 0x1EF and 0x2F0 lie just outside that range
    // and need two bytes.
    for (std::uint16_t v : {0, 1, 255, 256, 0x1EF, 0x1F0, 0x1F4, 0x2EF, 0x2F0, 0x7FFF, 0xFFFF})
        add("OT " + std::to_string(v), [=](BitWriter& w) { w.write_object_type(v); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_object_type(), v) << at; });

    // Handles: absolute codes carry their value; relative codes are read
    // against a base.
    const Handle reader_base = 0x1000;
    for (std::uint8_t code : {0, 1, 2, 3, 4, 5})
        for (Handle h : {Handle{0}, Handle{0x0A}, Handle{0x1234}, Handle{0xFFFFFFFFFFFFFFFFull}, Handle{1ull << 40}})
            add("H abs", [=](BitWriter& w) { w.write_handle_reference(code, h); },
                [=](BitReader& r, const std::string& at) {
                    // The base is not zero, so adding it by mistake to an absolute handle would
                    // show.
                    const auto ref = r.read_handle_reference_with_code(reader_base);
                    EXPECT_EQ(ref.code, code) << at;
                    EXPECT_EQ(ref.handle, h) << at;
                });
    // Codes 6 and 8 mean one above and one below the base, and 0xA and 0xC add and subtract the
    // stored offset: 0x1000 - 0x100 = 0xF00. The remaining codes in the list give a null handle
    // even though the base is not zero.
    const std::vector<std::tuple<std::uint8_t, Handle, Handle>> relative = {
        {6, 0, reader_base + 1}, {8, 0, reader_base - 1}, {0xA, 0x100, reader_base + 0x100},
        {0xC, 0x100, reader_base - 0x100}, {0xC, 0x2000, reader_base - 0x2000},  // wraps below zero
        {7, 0, 0}, {9, 0, 0}, {0xB, 0, 0}, {0xD, 0, 0}, {0xE, 0, 0}, {0xF, 0, 0}};
    for (auto [code, stored, expected] : relative)
        add("H rel", [=](BitWriter& w) { w.write_handle_reference(code, stored); },
            [=](BitReader& r, const std::string& at) {
                EXPECT_EQ(r.read_handle_reference(reader_base), expected) << at << " code " << int(code);
            });

    // Texts, ASCII and not; both text forms are chosen by the version.
    for (std::string text : {std::string(), std::string("A"), std::string("Layer 0"),
                             std::string("\xC3\x9C" "ber\xC3\xA4"),  // Überä
                             std::string(300, 'x')})
        add("T", [=](BitWriter& w) { w.write_text(text); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_text(), text) << at; });

    // True colours are left out because versions before AC1018 change them;
    // RgbColoursAcrossFamilies covers those.
    const std::vector<Color> colors = {Color::by_layer(), Color::by_block(), Color::none(), Color::index(1),
                                       Color::index(7), Color::index(255)};
    for (Color c : colors)
        add("CMC", [=](BitWriter& w) { w.write_cmc_color(c); },
            [=](BitReader& r, const std::string& at) { EXPECT_EQ(r.read_cmc_color(), c) << at; });
    for (Color c : colors)
        for (std::uint8_t t : {0, 1, 0x40, 0xFF})
            for (bool book : {false, true})
                add("ENC", [=](BitWriter& w) { w.write_enc_color(c, t, book); },
                    [=](BitReader& r, const std::string& at) {
                        const EncColor got = r.read_enc_color();
                        EXPECT_EQ(got.color, c) << at;
                        // Earlier versions store the colour without transparency or colour book,
                        // so those two fields are compared from AC1018 on. The stream position is
                        // still checked for the older ones.
                        if (r.version() >= DwgVersion::AC1018) {
                            EXPECT_EQ(got.transparency, t) << at;
                            EXPECT_EQ(got.has_color_book, book) << at;
                        }
                    });
    return cases;
}

// Version and family are separate because one family can serve several versions: AC1024 and AC1032
// share AC24.
struct Target {
    DwgVersion version;
    FormatFamily family;
};

const Target kTargets[] = {{DwgVersion::AC1012, FormatFamily::AC12}, {DwgVersion::AC1015, FormatFamily::AC15},
                           {DwgVersion::AC1018, FormatFamily::AC18}, {DwgVersion::AC1021, FormatFamily::AC21},
                           {DwgVersion::AC1024, FormatFamily::AC24}, {DwgVersion::AC1032, FormatFamily::AC24}};

TEST(RoundTrip, EveryTypeEveryVersionEveryAlignment) {
    const auto cases = build_cases();
    for (const Target& target : kTargets) {
        for (unsigned offset = 0; offset < 8; ++offset) {
            BitWriter w(target.family, target.version, Encoding::Windows1252);
            // Shifts the whole stream by 0 to 7 bits, so the cases start at different places
            // within a byte in each pass.
            w.write_bits(0x5A, offset);
            std::vector<std::uint64_t> ends;
            for (const auto& c : cases) {
                c.write(w);
                // The bit position after each value, which the reader must reach after reading the
                // same value.
                ends.push_back(w.position());
            }
            w.write_raw_char(0xA5);  // a trailer proves that nothing was over- or under-read
            // Fills up the last byte before the buffer is handed to the reader.
            w.align_to_byte();
            BitReader r = new_bit_reader(share_bytes(w.buffer()), w.buffer().size(), target.version,
                                         Encoding::Windows1252);
            // The prefix is the low bits of 0x5A: an offset of 3 gives 0x5A & 7 = 2.
            EXPECT_EQ(r.read_bits(offset), offset == 0 ? 0 : (0x5A & ((1u << offset) - 1)));
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const std::string at = std::string(display_dwg_version(target.version)) + " offset " +
                                       std::to_string(offset) + " case " + std::to_string(i) + " " + cases[i].name;
                cases[i].check(r, at);
                // Stops at the first mismatch, since after one wrong length the later values would
                // be read from the wrong bits and fail too.
                ASSERT_EQ(r.position(), ends[i]) << at;
            }
            EXPECT_EQ(r.read_raw_char(), 0xA5);
            EXPECT_FALSE(r.is_past_end());
        }
    }
}

TEST(RoundTrip, EachTypeAloneNearTheEnd) {
    // A value at the very end of its data takes the byte-wise paths that a
    // value in the middle of a long stream does not.
    const auto cases = build_cases();
    for (const Target& target : kTargets) {
        for (unsigned offset : {0u, 3u, 7u}) {
            for (std::size_t i = 0; i < cases.size(); ++i) {
                BitWriter w(target.family, target.version, Encoding::Windows1252);
                w.write_bits(0, offset);
                cases[i].write(w);
                // Taken before the alignment, which moves the position past the end of the value.
                const std::uint64_t end_bit = w.position();
                w.align_to_byte();
                BitReader r = new_bit_reader(share_bytes(w.buffer()), w.buffer().size(), target.version,
                                             Encoding::Windows1252);
                r.read_bits(offset);
                const std::string at = std::string(display_dwg_version(target.version)) + " alone, offset " +
                                       std::to_string(offset) + " " + cases[i].name;
                cases[i].check(r, at);
                // A mismatch does not stop the loop here, because each case has a stream of its
                // own and cannot disturb the next.
                EXPECT_EQ(r.position(), end_bit) << at;
            }
        }
    }
}

TEST(RoundTrip, RgbColoursAcrossFamilies) {
    // From AC1018 a true colour survives; before it becomes its nearest index.
    const Color c = Color::rgb(0x10, 0x20, 0x30);
    for (const Target& target : kTargets) {
        BitWriter w(target.family, target.version, Encoding::Windows1252);
        w.write_cmc_color(c);
        // Written straight after the first colour, so a wrong length in the CMC form would also
        // spoil this one.
        w.write_enc_color(c, 0x20, false);
        w.align_to_byte();
        BitReader r = new_bit_reader(share_bytes(w.buffer()), w.buffer().size(), target.version, Encoding::Windows1252);
        // The comparison relies on the families being declared in order of age.
        const Color expected = target.family >= FormatFamily::AC18
                                   ? c
                                   : Color::index(nearest_color_index(0x10, 0x20, 0x30));
        EXPECT_EQ(r.read_cmc_color(), expected);
        EXPECT_EQ(r.read_enc_color().color, expected);
    }
}

TEST(RoundTrip, ModularNumbers) {
    // A modular char carries 7 bits per byte, so 0x7F fits in one and 0x80 becomes 0x80 0x01;
    // 0x3FFF and 0x4000 mark the step from two bytes to three. A modular short carries 15 bits per
    // word, with its first step between 0x7FFF and 0x8000.
    const std::uint64_t unsigned_values[] = {0, 1, 0x7F, 0x80, 0x3FFF, 0x4000, 0x7FFF, 0x8000, 0xFFFFFFFFull,
                                             std::numeric_limits<std::uint64_t>::max()};
    // The last byte gives one bit to the sign, which leaves six for the value: 63 fits in one byte
    // and 64 needs two. The minimum is a case of its own, since its magnitude 2^63 does not fit in
    // a signed 64-bit number.
    const std::int64_t signed_values[] = {0, 1, -1, 63, 64, -64, -65, 1000000, -1000000,
                                          std::numeric_limits<std::int64_t>::max(),
                                          std::numeric_limits<std::int64_t>::min()};
    std::vector<std::uint8_t> bytes;
    for (auto v : unsigned_values) write_modular_char(bytes, v);
    for (auto v : signed_values) write_signed_modular_char(bytes, v);
    for (auto v : unsigned_values) write_modular_short(bytes, v);
    // The reads share this position and move it forward, so they must follow the order of the
    // writes.
    std::size_t pos = 0;
    for (auto v : unsigned_values) EXPECT_EQ(read_modular_char(bytes, pos), v);
    for (auto v : signed_values) EXPECT_EQ(read_signed_modular_char(bytes, pos), v);
    for (auto v : unsigned_values) EXPECT_EQ(read_modular_short(bytes, pos), v);
    // Ending at the buffer's size shows that the readers consumed as many bytes as the writers
    // produced.
    EXPECT_EQ(pos, bytes.size());
}

}  // namespace
