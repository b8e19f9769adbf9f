/*
 * Checks the container's two CRC-64s, its page checksum and its Reed-Solomon coding against values
 * worked out independently. The checksum tests compare the fast routines with fixed values and
 * with bit-at-a-time and reordering helpers written here, so a fault in the library's tables is
 * not repeated in the expected result. The Reed-Solomon tests encode seeded random data, evaluate
 * each code word at the generator's roots, then damage words and correct them in place. The last
 * test runs encoding and page decoding together, for compressed and plain pages.
 */
#include <gtest/gtest.h>

#include "support/compression_corpus.hpp"

#include <string_view>

#include "io/dwg/container/compressor_ac21.hpp"
#include "io/dwg/container/crc64.hpp"
#include "io/dwg/container/reed_solomon.hpp"
#include "test_data.hpp"

using namespace tessark;
using namespace ac21_test;

namespace {

// Borrows the characters without copying, so the text must outlive the span; string literals do.
std::span<const std::uint8_t> ascii(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The syndromes of a code word: the word as a polynomial (first byte the
// highest coefficient) evaluated at the generator's roots a^k .. a^254.
std::vector<std::uint8_t> syndromes(const GaloisField& f, std::span<const std::uint8_t> word, std::size_t k) {
    std::vector<std::uint8_t> s;
    for (std::size_t e = k; e < 255; ++e) {
        const std::uint8_t x = f.pow_alpha(e);
        std::uint8_t acc = 0;
        // Horner's rule: multiply what has been gathered by x, then add the next coefficient,
        // addition in this field being XOR. The outer loop yields 255 - k values, 16 for k = 239.
        for (std::uint8_t c : word) acc = static_cast<std::uint8_t>(f.mul(acc, x) ^ c);
        s.push_back(acc);
    }
    return s;
}

}  // namespace

TEST(Crc64, TablesMatchPublishedCheckValues) {
    // CRC-64/ECMA-182 (init 0, no reflection, no final XOR) and CRC-64/REDIS
    // (reflected Jones polynomial, init 0, no final XOR).
    EXPECT_EQ(crc64_normal_update(0, ascii("123456789")), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(crc64_mirrored_update(0, ascii("123456789")), 0xE9C6D914C4B8D9CAull);
}

TEST(Crc64, SeedsAndRegisterStarts) {
    EXPECT_EQ(crc_seed_for_length(16), 0xBDEE0F0A005ADE93ull);
    // The register starts from the complement of the seed, so that form is pinned as well.
    EXPECT_EQ(~crc_seed_for_length(16), 0x4211F0F5FFA5216Cull);
    EXPECT_EQ(crc_seed_for_length(30000), 0x59072D2B7ED5FF33ull);
    EXPECT_EQ(~metadata_crc_seed(0x110), 0xFC61189A45A9E6E5ull);
}

TEST(Crc64, EmptyInputsAndReordering) {
    EXPECT_EQ(crc64_normal(0x1234, {}), 0x1234u);
    // With no bytes the two CRCs differ: the normal one complements on entry and on exit and gives
    // the seed back, while the mirrored one complements on entry only.
    EXPECT_EQ(crc64_mirrored(0x1234, {}), ~std::uint64_t{0x1234});
    // This is 2531011, the constant term of the length-based seed, left as it is because no byte
    // follows.
    EXPECT_EQ(page_checksum_ac21({}), 0x00269EC3u);

    std::vector<std::uint8_t> in(13);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i);
    // Thirteen bytes make one group of eight and a rest of five: four of those become 10 11 8 9,
    // and byte 12 keeps its place.
    EXPECT_EQ(reorder_for_crc64(in), (Bytes{6, 7, 4, 5, 2, 3, 0, 1, 10, 11, 8, 9, 12}));
    EXPECT_EQ(reorder_for_crc64(Bytes{0, 1, 2}), (Bytes{0, 1, 2}));
    EXPECT_EQ(reorder_for_crc64(Bytes{0, 1, 2, 3, 4, 5, 6}), (Bytes{2, 3, 0, 1, 4, 5, 6}));

    // The CRCs read the reordered bytes.
    const Bytes data = random_bytes(100, 5);
    const Bytes re = reorder_for_crc64(data);
    EXPECT_EQ(crc64_normal(77, data), ~crc64_normal_update(~std::uint64_t{77}, re));
    EXPECT_EQ(crc64_mirrored(77, data), crc64_mirrored_update(~std::uint64_t{77}, re));
}

namespace {

// The registers a bit at a time, straight from the polynomials.
std::uint64_t normal_bitwise(std::uint64_t reg, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        // The normal register takes each byte at its top and shifts left; the mirrored one below
        // takes it at the bottom and shifts right.
        reg ^= std::uint64_t{b} << 56;
        for (int k = 0; k < 8; ++k) reg = (reg >> 63) ? (reg << 1) ^ 0x42F0E1EBA9EA3693ull : reg << 1;
    }
    return reg;
}

std::uint64_t mirrored_bitwise(std::uint64_t reg, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        reg ^= b;
        for (int k = 0; k < 8; ++k) reg = (reg & 1) ? (reg >> 1) ^ 0x95AC9329AC4BC9B5ull : reg >> 1;
    }
    return reg;
}

// The reading order, spelled out: groups of eight as 6 7 4 5 2 3 0 1, a last
// group of four to seven bytes beginning 2 3 0 1.
Bytes reordered(std::span<const std::uint8_t> b) {
    Bytes out;
    std::size_t i = 0;
    for (; i + 8 <= b.size(); i += 8)
        for (std::size_t k : {6, 7, 4, 5, 2, 3, 0, 1}) out.push_back(b[i + k]);
    // At most seven bytes are left here, so one group of four is the most that can follow, with up
    // to three bytes copied in order after it.
    if (b.size() - i >= 4) {
        for (std::size_t k : {2, 3, 0, 1}) out.push_back(b[i + k]);
        i += 4;
    }
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(i), b.end());
    return out;
}

using compression_corpus::adler_bytewise;

}  // namespace

TEST(Crc64, EightBytesAtATimeEqualTheBitwiseDefinitions) {
    // Must hold the longest run at its furthest start, 100005 + 5 bytes, or subspan would reach
    // past the end.
    const Bytes buffer = random_bytes(120000, 17);
    const std::span<const std::uint8_t> all(buffer);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 64; ++n) lengths.push_back(n);
    // Divided by eight these leave 7, 3, 0 and 5, so the long runs also end both on and off a
    // group boundary.
    for (std::size_t n : {255u, 1003u, 0x7400u, 100005u}) lengths.push_back(n);
    for (std::size_t n : lengths) {
        // Every alignment for the short runs, two for the long ones.
        for (std::size_t start = 0; start < 8; start += n <= 64 ? 1 : 5) {
            const auto bytes = all.subspan(start, n);
            const Bytes re = reordered(bytes);
            ASSERT_EQ(reorder_for_crc64(bytes), re) << n;
            for (std::uint64_t seed : {0ull, 0x0123456789ABCDEFull, ~0ull}) {
                ASSERT_EQ(crc64_normal_update(seed, bytes), normal_bitwise(seed, bytes)) << n << " at " << start;
                ASSERT_EQ(crc64_mirrored_update(seed, bytes), mirrored_bitwise(seed, bytes)) << n << " at " << start;
                ASSERT_EQ(crc64_normal(seed, bytes), ~normal_bitwise(~seed, re)) << n << " at " << start;
                ASSERT_EQ(crc64_mirrored(seed, bytes), mirrored_bitwise(~seed, re)) << n << " at " << start;
            }
            // The product is formed in 64 bits and then cut to 32: for n = 100005 it is about 21.4
            // billion, well past 32 bits.
            const auto page_seed = static_cast<std::uint32_t>((214013 * std::uint64_t{n} + 2531011) & 0xFFFFFFFFu);
            ASSERT_EQ(page_checksum_ac21(bytes), adler_bytewise(page_seed, re)) << n << " at " << start;
        }
    }
}

TEST(Crc64, MetadataCrcIgnoresItsOwnField) {
    Bytes meta = random_bytes(0x110, 9);
    const auto a = crc64_metadata(meta);
    ASSERT_TRUE(a);
    // Bytes 0x108 to 0x10F hold the stored CRC. Flipping them must not alter the result, and the
    // zeroed copy below shows they are counted as zeros rather than left out.
    for (std::size_t i = 0x108; i < 0x110; ++i) meta[i] ^= 0xFF;
    EXPECT_EQ(crc64_metadata(meta).value(), *a);
    Bytes zeroed = meta;
    std::fill(zeroed.begin() + 0x108, zeroed.end(), 0);
    EXPECT_EQ(*a, crc64_normal(metadata_crc_seed(0x110), zeroed));

    auto short_buf = crc64_metadata(Bytes(0x10F));
    ASSERT_FALSE(short_buf);
    EXPECT_EQ(short_buf.error().to_string(), "Metadata buffer must be at least 0x110 bytes");
}

TEST(ReedSolomon, GeneratorHasTheFormatsRoots) {
    for (auto [k, poly] : {std::pair{kRsSystemDataBytes, kRsSystemPolynomial},
                           std::pair{kRsDataPageDataBytes, kRsDataPagePolynomial}}) {
        const GaloisField f(poly);
        const auto g = rs_generator(f, k);
        // One coefficient more than the degree 255 - k: 17 for k = 239, 5 for k = 251. The highest
        // comes first and is 1.
        ASSERT_EQ(g.size(), 256 - k);
        EXPECT_EQ(g[0], 1);
        for (std::size_t e = k; e < 255; ++e) {
            std::uint8_t acc = 0;
            for (std::uint8_t c : g) acc = static_cast<std::uint8_t>(f.mul(acc, f.pow_alpha(e)) ^ c);
            EXPECT_EQ(acc, 0) << "k=" << k << " e=" << e;
        }
    }
}

TEST(ReedSolomon, EveryCodeWordHasZeroSyndromesAndIsInterleaved) {
    struct Case {
        std::size_t blocks, k, n;
        std::uint16_t poly;
    };
    // The lengths cover full blocks (3 × 239 = 717), a partly filled last block (1000 of 1195) and
    // whole blocks without data (300 bytes fill only two of four).
    const Case cases[] = {{3, 239, 717, 0x169}, {5, 239, 1000, 0x169}, {4, 239, 300, 0x169}, {1, 251, 8, 0x11D},
                          {7, 251, 1700, 0x11D}, {4, 251, 251 * 4, 0x11D}};
    for (const auto& c : cases) {
        const Bytes data = random_bytes(c.n, static_cast<std::uint32_t>(c.n));
        // Filled with a non-zero value so that padding the encoder failed to write would show up.
        Bytes out(c.blocks * 255, 0xCC);
        ASSERT_TRUE(rs_encode(data, out, c.blocks, c.k, c.poly));
        const GaloisField f(c.poly);
        for (std::size_t j = 0; j < c.blocks; ++j) {
            Bytes word(255);
            // Byte t of word j lies at j + t × blocks: with three blocks, word 1 is read from 1,
            // 4, 7 and so on.
            for (std::size_t t = 0; t < 255; ++t) word[t] = out[j + t * c.blocks];
            for (std::size_t t = 0; t < c.k; ++t) {
                const std::size_t i = j * c.k + t;
                EXPECT_EQ(word[t], i < c.n ? data[i] : 0) << j << "/" << t;
            }
            EXPECT_EQ(syndromes(f, word, c.k), Bytes(255 - c.k, 0)) << "block " << j;
            if (j * c.k >= c.n) {
                // A word whose data is all zero has zero parity too, as the code is linear.
                EXPECT_EQ(word, Bytes(255, 0)) << "block past the data";
            }
        }
        EXPECT_EQ(rs_deinterleave(out, c.n, c.blocks, c.k), data);
    }
}

// Each code word mends as many wrong bytes as half its parity counts, in
// data and parity alike; one with more is counted damaged (or, rarely,
// taken for another code word) and never mended into other data silently
// when it is within reach.
TEST(ReedSolomon, CorrectionMendsUpToHalfTheParity) {
    struct Case {
        std::size_t blocks, k;
        std::uint16_t poly;
        std::size_t wrong;  // bytes changed in every code word
        bool mended;
    };
    // The limit is (255 - k) / 2 wrong bytes in a word: 8 for k = 239 and 2 for k = 251, so three
    // in the last case are out of reach.
    const Case cases[] = {{3, 239, 0x169, 1, true}, {3, 239, 0x169, 8, true}, {5, 251, 0x11D, 1, true},
                          {5, 251, 0x11D, 2, true}, {5, 251, 0x11D, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " with " << c.wrong << " wrong bytes");
        const Bytes data = random_bytes(c.blocks * c.k, static_cast<std::uint32_t>(c.k + c.wrong));
        Bytes coded(c.blocks * 255);
        ASSERT_TRUE(rs_encode(data, coded, c.blocks, c.k, c.poly));
        Bytes damaged = coded;
        for (std::size_t j = 0; j < c.blocks; ++j)
            for (std::size_t e = 0; e < c.wrong; ++e) {
                // 53 shares no factor with 255, so the positions within a word are distinct and
                // exactly c.wrong bytes change. Word 2 with e = 3 gives 244, a parity byte when k
                // = 239.
                const std::size_t t = (j * 37 + e * 53 + 11) % 255;  // data and parity bytes
                damaged[j + t * c.blocks] ^= static_cast<std::uint8_t>(0x5A + e);
            }
        const RsCorrection r = rs_correct(damaged, c.blocks, c.k, c.poly);
        if (c.mended) {
            // The count is of code words, not of bytes.
            EXPECT_EQ(r.mended, c.blocks);
            EXPECT_EQ(r.damaged, 0u);
            EXPECT_EQ(damaged, coded);
        } else {
            // Past the limit a word may be reported damaged or land on a different code word, so
            // only the sum of both counts is certain.
            EXPECT_EQ(r.mended + r.damaged, c.blocks);
            EXPECT_NE(damaged, coded);
        }
        // A sound page is left as it is.
        Bytes sound = coded;
        const RsCorrection none = rs_correct(sound, c.blocks, c.k, c.poly);
        EXPECT_EQ(none.mended + none.damaged, 0u);
        EXPECT_EQ(sound, coded);
    }
}

TEST(ReedSolomon, SizeErrors) {
    Bytes out;
    // Zero blocks need a buffer of zero bytes, so empty input is valid.
    EXPECT_TRUE(rs_encode({}, out, 0, 239, 0x169));
    Bytes wrong(254);
    auto r = rs_encode(Bytes(10), wrong, 1, 239, 0x169);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "buffer must be factor(1) × 255 = 255 bytes, got 254");
    // The right size for two blocks, so that the data length is what gets refused: 479 is one more
    // than 2 × 239.
    Bytes right(510);
    r = rs_encode(Bytes(479), right, 2, 239, 0x169);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "data length 479 exceeds factor(2) × block_size(239) = 478");
}

TEST(ReedSolomon, DecodePage) {
    // One block of k = 251 and d = 8: bytes 0..7 of the input.
    Bytes coded = random_bytes(255, 1);
    // These bytes were never encoded, so decoding has to hand back the data bytes without
    // insisting on matching parity.
    auto page = decode_page_ac21(coded, 8, 1, 251, 8, 8);
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, Bytes(coded.begin(), coded.begin() + 8));

    // A compressed page coded as the writer does, and a stored one whose
    // coded bytes are cut short (the missing part reads as zero).
    const Bytes plain = record_like(3000, 2);
    for (bool compress : {true, false}) {
        const Bytes stored = compress ? compress_ac21(plain) : plain;
        // Rounded up to a multiple of eight, then to whole blocks: 3000 bytes stay 3000 and need
        // 12 blocks, an area of 3012 and 3060 coded bytes.
        const std::size_t s8 = (stored.size() + 7) / 8 * 8;
        const std::size_t blocks = (s8 + 250) / 251;
        Bytes area(blocks * 251, 0);
        std::copy(stored.begin(), stored.end(), area.begin());
        Bytes enc(blocks * 255);
        ASSERT_TRUE(rs_encode(area, enc, blocks, 251, 0x11D));
        // No argument says whether the page is compressed; for the plain one the last two sizes
        // are equal.
        page = decode_page_ac21(enc, s8, blocks, 251, stored.size(), plain.size());
        ASSERT_TRUE(page);
        EXPECT_EQ(*page, plain);
        if (!compress) {
            enc.resize(enc.size() / 2);
            page = decode_page_ac21(enc, s8, blocks, 251, stored.size(), plain.size());
            ASSERT_TRUE(page);
            // Only the size is compared, since the content can no longer match in full.
            EXPECT_EQ(page->size(), 3000u);
        }
    }

    // An uncompressed size that no stream of that length can produce.
    auto bad = decode_page_ac21(Bytes(255), 8, 1, 251, 8, 1000000);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), CadError::Kind::Decompression);
}
