#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/dwg/container/compressor_ac18.hpp"
#include "io/dwg/container/decompressor_ac18.hpp"
#include "support/compression_corpus.hpp"

using namespace tessark;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes compress(const Bytes& in) {
    MatchTable table;
    return compress_ac18(table, in);
}

// Section-like data: repeated record shapes with counters and some noise.
Bytes record_like(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size);
    std::uint32_t handle = 0x100;
    while (out.size() < size) {
        const std::uint8_t kind = static_cast<std::uint8_t>(rng() % 6);
        const std::uint8_t rec[] = {0x40, 0x00, kind, 0x13, static_cast<std::uint8_t>(handle),
                                    static_cast<std::uint8_t>(handle >> 8), 0x2A, 0x2A, 0xC0, 0x00};
        out.insert(out.end(), rec, rec + sizeof rec);
        for (int k = 0; k < 8 + kind * 3; ++k) out.push_back(rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : 0x3F);
        ++handle;
    }
    out.resize(size);
    return out;
}

// Walks the codes of a stream and collects the opcodes of its matches.
std::vector<std::uint8_t> match_opcodes(const Bytes& s) {
    std::vector<std::uint8_t> ops;
    std::size_t p = 0;
    auto long_value = [&] {
        while (s[p] == 0) ++p;
        ++p;
    };
    while (p < s.size()) {
        const std::uint8_t op = s[p++];
        if (op == 0x11) break;
        if (op < 0x10) {
            std::size_t n = op + 3;
            if (op == 0) {
                std::size_t start = p;
                long_value();
                n = 18;
                for (std::size_t q = start; q < p - 1; ++q) n += 255;
                n += s[p - 1];
            }
            p += n;
            continue;
        }
        ops.push_back(op);
        if (op >= 0x40) {
            p += 1 + (op & 3);
            continue;
        }
        if (op == 0x20 || op == 0x10 || op == 0x18) long_value();
        const std::uint8_t b1 = s[p];
        p += 2 + (b1 & 3);
    }
    return ops;
}

}  // namespace

TEST(Ac18Compression, KnownStreams) {
    EXPECT_EQ(compress({}), (Bytes{0x11, 0x00, 0x00}));

    const std::string letters = "abcdefghij";
    Bytes ten(letters.begin(), letters.end());
    Bytes expected{0x07};
    expected.insert(expected.end(), ten.begin(), ten.end());
    expected.insert(expected.end(), {0x11, 0x00, 0x00});
    EXPECT_EQ(compress(ten), expected);

    const Bytes zeros(0x7400, 0);
    Bytes z{0x02, 0, 0, 0, 0, 0, 0x20};
    z.insert(z.end(), 116, 0x00);
    z.insert(z.end(), {0x4E, 0x00, 0x00, 0x11, 0x00, 0x00});
    const Bytes got = compress(zeros);
    EXPECT_EQ(got.size(), 129u);
    EXPECT_EQ(got, z);
    EXPECT_EQ(decompress_ac18(got, 0x7400).value(), zeros);
}

TEST(Ac18Compression, TinyInputsPadToOneLiteralRun) {
    for (std::size_t n = 1; n <= 3; ++n) {
        Bytes in(n, 0xAB);
        Bytes padded = in;
        padded.resize(4, 0);
        EXPECT_EQ(decompress_ac18(compress(in), 4).value(), padded);
    }
}

TEST(Ac18Compression, DistanceSelectsCodeForm) {
    std::mt19937 rng(7);
    auto noise = [&](std::size_t n) {
        Bytes b(n);
        for (auto& c : b) c = static_cast<std::uint8_t>(rng());
        return b;
    };
    struct Case {
        std::size_t distance;
        std::size_t length;
        std::uint8_t lo, hi;  // expected range of the match opcode
    };
    const Case cases[] = {
        {300, 10, 0x40, 0xFF},     // short form
        {2000, 10, 0x21, 0x3F},    // near form, length in the opcode
        {2000, 60, 0x20, 0x20},    // near form with long length
        {20000, 8, 0x10, 0x17},    // far, below 0x8000
        {40000, 8, 0x18, 0x1F},    // far, 0x8000 and above
        {40000, 40, 0x18, 0x18},   // far with long length
    };
    for (const Case& c : cases) {
        Bytes piece = noise(c.length);
        Bytes in = noise(64);
        in.insert(in.end(), piece.begin(), piece.end());
        Bytes gap = noise(c.distance - c.length);
        in.insert(in.end(), gap.begin(), gap.end());
        in.insert(in.end(), piece.begin(), piece.end());
        Bytes tail = noise(64);
        in.insert(in.end(), tail.begin(), tail.end());
        const Bytes s = compress(in);
        const auto ops = match_opcodes(s);
        ASSERT_FALSE(ops.empty()) << c.distance;
        // Random noise gives no other matches of four or more bytes far back;
        // the repeat is the match with the largest length.
        bool found = false;
        for (auto op : ops) found = found || (op >= c.lo && op <= c.hi);
        EXPECT_TRUE(found) << "distance " << c.distance << " length " << c.length;
        EXPECT_EQ(decompress_ac18(s, in.size()).value(), in);
    }
    // A repeat 0xC000 bytes back is never used.
    Bytes piece = noise(32);
    Bytes in = noise(64);
    in.insert(in.end(), piece.begin(), piece.end());
    Bytes gap = noise(0xC000 - 32);
    in.insert(in.end(), gap.begin(), gap.end());
    in.insert(in.end(), piece.begin(), piece.end());
    in.insert(in.end(), 64, 0x55);
    const Bytes s = compress(in);
    for (auto op : match_opcodes(s)) EXPECT_FALSE(op >= 0x10 && op <= 0x1F) << int(op);
    EXPECT_EQ(decompress_ac18(s, in.size()).value(), in);
}

TEST(Ac18Compression, DeterministicRoundTripsOfRandomAndStructuredData) {
    std::mt19937 rng(20240601);
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = rng() % (round < 30 ? 300 : 200000);
        Bytes in(n);
        const int alphabet = 1 + static_cast<int>(rng() % 256);
        for (auto& c : in) c = static_cast<std::uint8_t>(rng() % alphabet);
        if (round % 3 == 0) in = record_like(n, round);
        if (n >= 1 && n <= 3) continue;  // padded form, covered above
        const Bytes a = compress(in);
        MatchTable reused;  // a table that held another input first
        compress_ac18(reused, record_like(5000, 1));
        EXPECT_EQ(compress_ac18(reused, in), a);
        ASSERT_EQ(a.size() >= 3 ? Bytes(a.end() - 3, a.end()) : Bytes{}, (Bytes{0x11, 0, 0}));
        EXPECT_EQ(decompress_ac18(a, n).value(), in) << "round " << round << " n " << n;
        // No far code of length 3 (which would read as the end code).
        for (auto op : match_opcodes(a)) EXPECT_NE(op, 0x11);
    }
}

// Digests of the streams for the corpus, recorded from the compressor
// before its match table was made reusable without refilling: the bytes may
// never change, whatever inputs a table held before.
TEST(Ac18Compression, StreamsStayTheRecordedBytes) {
    namespace cc = compression_corpus;
    using cc::digest_of;
    const auto inputs = cc::generated_inputs();
    ASSERT_EQ(inputs.size(), 363u);
    MatchTable shared;
    std::uint64_t h = cc::kFnvStart;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Bytes s = compress_ac18(shared, inputs[i]);
        if (i % 4 == 0) {
            MatchTable fresh;
            ASSERT_EQ(compress_ac18(fresh, inputs[i]), s) << i;
        }
        h = digest_of(h, s);
    }
    EXPECT_EQ(h, 0xE48AF154C6FDED99ull);

    // Pages of the flat-layout drawings, compressed one after the other
    // through one table.
    const std::pair<const char*, std::uint64_t> files[] = {
        {"ac1012_example_r13.dwg", 0x427FB0B3F6DCCD98ull},
        {"ac1014_example_r14.dwg", 0x666B065AE5F04DD2ull},
        {"ac1015_example.dwg", 0x61BD015B013D1F11ull},
        {"ac1015_ts1_allentities_acad2000.dwg", 0xA7CA0EDD20F0E47Aull},
    };
    for (const auto& [name, expected] : files) {
        const Bytes file = cc::read_file(std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name);
        ASSERT_GT(file.size(), 100000u) << name;
        EXPECT_EQ(cc::page_digest(file, [&](std::span<const std::uint8_t> page) { return compress_ac18(shared, page); }), expected) << name;
    }
}

TEST(Ac18Compression, TableBasesNearTheTopAndRestartsGiveTheSameBytes) {
    const Bytes in = record_like(70000, 8);
    MatchTable fresh;
    const Bytes expected = compress_ac18(fresh, in);
    // The highest base whose positions still fit, and one past it (the table
    // starts afresh); both after stale entries everywhere.
    const std::uint32_t limit = static_cast<std::uint32_t>(in.size() - 19);
    for (std::uint32_t back : {0u, 1u}) {
        MatchTable t;
        compress_ac18(t, record_like(0x7400, 2));
        t.base = 0xFFFFFFFFu - limit - 0xC000u + back;
        EXPECT_EQ(compress_ac18(t, in), expected) << back;
        EXPECT_EQ(compress_ac18(t, in), expected) << back;
    }
}

TEST(Ac18Decompression, ExpectedSizeAndShortStreams) {
    const Bytes in = record_like(20000, 3);
    const Bytes s = compress(in);
    EXPECT_TRUE(decompress_ac18(s, 0).value().empty());
    EXPECT_TRUE(decompress_ac18({}, 100).value().empty());
    // A stream that ends with its end code early gives what it holds.
    EXPECT_EQ(decompress_ac18(s, in.size() + 500).value(), in);
}

TEST(Ac18Decompression, DamagedStreamsFailWithoutStrayAccess) {
    const Bytes in = record_like(20000, 5);
    const Bytes good = compress(in);
    struct Case {
        const char* what;
        Bytes stream;
        std::uint64_t expected;
    };
    std::vector<Case> cases = {
        {"lone opcode", {0x00}, 10},
        {"literal run past the input", {0x05, 'a', 'b'}, 100},
        {"long literal run past the input", {0x00, 0x00, 0x00, 0x09, 'x'}, 1000},
        {"match before the start", {0x01, 1, 2, 3, 4, 0x40, 0x05, 0x11, 0, 0}, 100},
        {"match at the very start", {0x45, 0x00, 0x11, 0, 0}, 100},
        {"far match before the start", {0x01, 1, 2, 3, 4, 0x12, 0x00, 0x00, 0x11, 0, 0}, 100},
        {"match cut in its offset", {0x01, 1, 2, 3, 4, 0x22, 0x00}, 100},
        {"long length cut", {0x01, 1, 2, 3, 4, 0x20, 0x00, 0x00}, 100},
        {"match past the expected size", {0x01, 1, 2, 3, 4, 0x2F, 0x00, 0x00, 0x11, 0, 0}, 8},
        {"literals past the expected size", {0x05, 1, 2, 3, 4, 5, 6, 7, 8, 0x11, 0, 0}, 4},
        {"match literals past the input", {0x01, 1, 2, 3, 4, 0x43, 0x00, 9}, 100},
        {"no end code", {0x01, 1, 2, 3, 4}, 100},
    };
    for (std::size_t cut : {good.size() / 2, good.size() - 4, std::size_t{7}}) {
        cases.push_back({"truncated page", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                         in.size()});
    }
    cases.push_back({"smaller expected size", good, in.size() - 1});
    for (const Case& c : cases) {
        auto r = decompress_ac18(c.stream, c.expected);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().kind(), CadError::Kind::Decompression) << c.what;
    }
    // Every single-byte corruption of a real stream is either decoded within
    // bounds or refused; ASan checks the "within bounds".
    std::mt19937 rng(11);
    for (int k = 0; k < 400; ++k) {
        Bytes bad = good;
        bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
        auto r = decompress_ac18(bad, in.size());
        if (r) {
            EXPECT_LE(r->size(), in.size());
        }
    }
}

TEST(Ac18Decompression, HugeClaimedSizeDoesNotAllocateIt) {
    // A tiny stream claiming a 4 GiB result: the buffer follows the bytes.
    const Bytes s = {0x01, 1, 2, 3, 4, 0x11, 0, 0};
    auto r = decompress_ac18(s, 0xFFFFFFFFull);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), 4u);
    EXPECT_LE(r->capacity(), 0x10000u);
}
