// The bit writer against a model that sets one bit at a time: long random
// runs of raw values, byte runs of every length at every alignment, byte
// boundaries and moves of the position back into the written bytes and past
// their end. After every step the stored bytes, the position and the partial
// byte must be the model's.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

using namespace tessark;

namespace {

// Bits set one by one into a byte array, the highest bit of a byte first.
// `image` holds the bytes the writer has stored: a byte is stored once a
// write runs past its end, once a byte boundary closes it, or once the
// position leaves it; until then the stored bytes keep its earlier value. A
// move past the end stores zero bytes up to there.
struct BitModel {
    std::vector<std::uint8_t> mem;
    std::vector<std::uint8_t> image;
    std::uint64_t pos = 0;

    std::uint8_t& at(std::size_t byte) {
        if (mem.size() <= byte) mem.resize(byte + 1, 0);
        return mem[byte];
    }
    void store(std::size_t byte) {
        if (image.size() <= byte) image.resize(byte + 1, 0);
        image[byte] = at(byte);
    }
    void set(std::uint64_t bit, bool value) {
        std::uint8_t& b = at(static_cast<std::size_t>(bit / 8));
        const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        b = static_cast<std::uint8_t>(value ? b | mask : b & ~mask);
    }
    void bits(std::uint64_t value, unsigned count) {
        for (unsigned k = count; k-- > 0;) {
            set(pos, (value >> k) & 1u);
            ++pos;
            if (pos % 8 == 0) store(static_cast<std::size_t>(pos / 8 - 1));
        }
    }
    void bytes(const std::vector<std::uint8_t>& b) {
        for (std::uint8_t v : b) bits(v, 8);
    }
    void close_partial() {
        if (pos % 8 != 0) store(static_cast<std::size_t>(pos / 8));
    }
    void align() {
        if (pos % 8 == 0) return;
        while (pos % 8 != 0) set(pos++, false);
        store(static_cast<std::size_t>(pos / 8 - 1));
    }
    void flush() {
        if (pos % 8 == 0) return;
        close_partial();
        pos = (pos / 8 + 1) * 8;
    }
    void move_to(std::uint64_t bit) {
        close_partial();
        pos = bit;
        if (image.size() < bit / 8) image.resize(static_cast<std::size_t>(bit / 8), 0);
    }
    std::size_t stored() const { return image.size(); }
    const std::vector<std::uint8_t>& stored_bytes() const { return image; }
    std::uint8_t pending() {
        if (pos % 8 == 0) return 0;
        return static_cast<std::uint8_t>(at(static_cast<std::size_t>(pos / 8)) & ~((1u << (8 - pos % 8)) - 1u));
    }
};

void expect_same(const BitWriter& w, BitModel& m, int step) {
    ASSERT_EQ(w.position(), m.pos) << "step " << step;
    ASSERT_EQ(w.buffer(), m.stored_bytes()) << "step " << step;
    ASSERT_EQ(w.bytes().size(), m.stored()) << "step " << step;
    ASSERT_EQ(w.pending(), m.pending()) << "step " << step;
}

std::vector<std::uint8_t> random_bytes(std::mt19937_64& rng, std::size_t n) {
    std::vector<std::uint8_t> b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    return b;
}

}  // namespace

TEST(BitWriterModel, RandomRunsOfRawValuesAndMoves) {
    std::mt19937_64 rng(0x5eed);
    for (int run = 0; run < 40; ++run) {
        BitWriter w(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
        BitModel m;
        // Runs that only append exercise the register path throughout;
        // others move back into the written bytes now and then.
        const bool moves = run % 4 != 0;
        for (int step = 0; step < 600; ++step) {
            const auto pick = rng();
            switch (pick % (moves ? 12 : 9)) {
                case 0: {
                    const bool bit = (pick >> 8) & 1u;
                    w.write_bit(bit);
                    m.bits(bit, 1);
                    break;
                }
                case 1: {
                    const auto count = static_cast<unsigned>((pick >> 8) % 9);
                    const auto value = static_cast<std::uint8_t>(pick >> 16);
                    w.write_bits(value, count);
                    m.bits(value & ((1u << count) - 1u), count);
                    break;
                }
                case 2: {
                    const auto v = static_cast<std::uint16_t>(pick >> 8);
                    w.write_raw_short(v);
                    m.bytes({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
                    break;
                }
                case 3: {
                    const auto v = static_cast<std::uint32_t>(pick >> 8);
                    w.write_raw_long(v);
                    m.bytes({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
                    break;
                }
                case 4: {
                    const std::uint64_t v = rng();
                    w.write_raw_double(std::bit_cast<double>(v));
                    for (int k = 0; k < 8; ++k) m.bits((v >> (8 * k)) & 0xFFu, 8);
                    break;
                }
                case 5: {
                    // Lengths around the eight-byte steps of the shifted copy.
                    const auto b = random_bytes(rng, static_cast<std::size_t>((pick >> 8) % 41));
                    w.write_raw_bytes(b);
                    m.bytes(b);
                    break;
                }
                case 6: {
                    const auto width = static_cast<unsigned>((pick >> 8) % 65);
                    const std::uint64_t handle = width == 0 ? 0 : rng() >> (64 - width);
                    const auto code = static_cast<std::uint8_t>((pick >> 16) & 0x0Fu);
                    w.write_handle_reference(code, handle);
                    std::uint8_t b[BitWriter::kMaxHandleReferenceBytes];
                    const std::size_t n = BitWriter::encode_handle_reference(code, handle, b);
                    m.bytes({b, b + n});
                    break;
                }
                case 7:
                    w.write_raw_char(static_cast<std::uint8_t>(pick >> 8));
                    m.bits((pick >> 8) & 0xFFu, 8);
                    break;
                case 8:
                    w.align_to_byte();
                    m.align();
                    break;
                case 9:
                    w.flush_pending_byte();
                    m.flush();
                    break;
                default: {
                    // Back into the written bits, or a little past the end.
                    const std::uint64_t end = m.pos + 24;
                    const std::uint64_t to = (pick >> 8) % (end + 1);
                    w.set_bit_position(to);
                    m.move_to(to);
                    break;
                }
            }
            expect_same(w, m, step);
            if (HasFatalFailure()) return;
        }
        // The whole bytes handed over are the stored bytes.
        const std::vector<std::uint8_t> expected = m.stored_bytes();
        EXPECT_EQ(w.take_buffer(), expected);
        EXPECT_EQ(w.position(), 0u);
        EXPECT_TRUE(w.bytes().empty());
    }
}

TEST(BitWriterModel, ByteRunsOfEveryLengthAtEveryAlignment) {
    std::mt19937_64 rng(7);
    for (unsigned lead = 0; lead < 8; ++lead) {
        for (std::size_t n = 0; n <= 70; ++n) {
            BitWriter w(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Utf16LE);
            BitModel m;
            w.write_bits(0x5A, lead);
            m.bits(0x5A & ((1u << lead) - 1u), lead);
            const auto b = random_bytes(rng, n);
            w.write_raw_bytes(b);
            m.bytes(b);
            w.write_bits(0x3, 2);
            m.bits(0x3, 2);
            expect_same(w, m, static_cast<int>(lead * 100 + n));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(BitWriterModel, ClearKeepsNothingOfTheLastRecord) {
    // A cleared writer writes exactly what a fresh one does, even where the
    // last record left bytes past the new position.
    BitWriter reused(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
    for (int i = 0; i < 3000; ++i) reused.write_raw_long(0xFFFFFFFFu);
    reused.set_bit_position(13);
    reused.clear();
    BitWriter fresh(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
    for (BitWriter* w : {&reused, &fresh}) {
        w->write_bits(0x5, 3);
        w->set_bit_position(40);
        w->write_bit(true);
        w->align_to_byte();
    }
    EXPECT_EQ(reused.buffer(), fresh.buffer());
    EXPECT_EQ(fresh.buffer(), (std::vector<std::uint8_t>{0xA0, 0, 0, 0, 0, 0x80}));
}
