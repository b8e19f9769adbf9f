#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "io/dwg/container/compressor_ac21.hpp"
#include "io/dwg/container/decompressor_ac21.hpp"
#include "support/compression_corpus.hpp"
#include "test_data.hpp"

using namespace tessark;
using namespace ac21_test;

namespace {

// Decodes a whole stream into a zero-filled buffer of `expected` + 64 bytes,
// as the container does, and cuts it to `expected`.
Bytes decode(const Bytes& stream, std::size_t expected) {
    Bytes out(expected + 64, 0);
    auto r = decompress_ac21_to(stream, 0, static_cast<std::uint32_t>(stream.size()), out);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().to_string());
    out.resize(expected);
    return out;
}

}  // namespace

TEST(Ac21Compression, LiteralOrderRowsArePermutations) {
    for (std::size_t n = 1; n < 32; ++n) {
        std::vector<int> row(kAc21LiteralOrder[n].begin(), kAc21LiteralOrder[n].begin() + n);
        std::sort(row.begin(), row.end());
        std::vector<int> ident(n);
        std::iota(ident.begin(), ident.end(), 0);
        EXPECT_EQ(row, ident) << "row " << n;
        for (std::size_t k = n; k < 32; ++k) EXPECT_EQ(kAc21LiteralOrder[n][k], 0) << n << "," << k;
    }
}

TEST(Ac21Compression, SmallInputs) {
    EXPECT_EQ(compress_ac21({}), Bytes{0x00});
    Bytes out(16, 0xAA);
    auto r = decompress_ac21(Bytes{0x00}, 0, 1, out);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 0u);
    EXPECT_EQ(out, Bytes(16, 0xAA));

    for (std::size_t n = 1; n <= 7; ++n) {
        const Bytes in = random_bytes(n, static_cast<std::uint32_t>(n));
        const Bytes c = compress_ac21(in);
        ASSERT_EQ(c.size(), 9u);
        EXPECT_EQ(c[0], 0x00);
        Bytes expected = in;
        expected.resize(8, 0);
        EXPECT_EQ(Bytes(c.begin() + 1, c.end()), expected);
        EXPECT_EQ(decode(c, 8), expected);
    }
}

TEST(Ac21Compression, InputsWithoutRepeatsAreOneLiteralRun) {
    struct Case {
        std::size_t n;
        Bytes head;
    };
    const Case cases[] = {{8, {0x00}}, {9, {0x01}}, {10, {0x02}}, {22, {0x0E}}, {23, {0x0F, 0x00}},
                          {277, {0x0F, 0xFE}}, {278, {0x0F, 0xFF, 0x00, 0x00}}, {300, {0x0F, 0xFF, 0x16, 0x00}}};
    for (const auto& c : cases) {
        const Bytes in = without_repeats(c.n);
        const Bytes out = compress_ac21(in);
        ASSERT_EQ(out.size(), c.head.size() + c.n) << c.n;
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), out.begin())) << c.n;
        EXPECT_EQ(decode(out, c.n), in) << c.n;
    }
    // Literal order of a 9-byte run: output byte 0 is stored last.
    const Bytes nine = without_repeats(9);
    const Bytes out = compress_ac21(nine);
    EXPECT_EQ(out[1 + 8], nine[0]);
    EXPECT_EQ(out[1 + 0], nine[1]);
}

// Data whose only repeat is one that takes as many bytes as it covers: its
// first three bytes again 9 KiB on, which only the four-byte match form
// reaches. The stream is the one literal run of the input, where taking that
// match made it longer.
TEST(Ac21Compression, MatchesThatSaveNothingAreNotTaken) {
    // Bytes in which no three occur twice: each next byte is the first, from
    // a running value on, that makes a new triple.
    std::set<std::uint32_t> seen;
    Bytes in = {0, 0};
    std::uint32_t v = 7;
    while (in.size() < 0x2400 + 0x80) {
        if (in.size() == 0x2400) {
            // The first three bytes again, 9 KiB on: the one repeat.
            in.insert(in.end(), {in[0], in[1], in[2]});
            continue;
        }
        for (;; v = v * 1103515245u + 12345u) {
            const std::uint8_t b = static_cast<std::uint8_t>(v >> 16);
            const std::uint32_t triple = (std::uint32_t{in[in.size() - 2]} << 16) | (std::uint32_t{in.back()} << 8) | b;
            if (seen.insert(triple).second) {
                in.push_back(b);
                break;
            }
        }
    }
    const Bytes out = compress_ac21(in);
    EXPECT_EQ(out, literal_stream_ac21(in));
    EXPECT_EQ(decode(out, in.size()), in);
}

TEST(Ac21Compression, ThousandEqualBytesAreOneHugeMatch) {
    const Bytes in(1000, 0x41);
    const Bytes out = compress_ac21(in);
    // 8 literals, then length 992 at distance 1 in the five-byte form:
    // 992 - 256 = 736 = 0 + 8 * 92.
    const Bytes expected = {0x00, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x28, 0x00, 0x00, 92, 0x00};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(decode(out, 1000), in);
}

TEST(Ac21Compression, LongLengthMatchAfterMatchUsesFarForm) {
    // 100 bytes without repeats, a copy of their first 10 bytes (distance
    // 100), a copy of bytes 50..79 (length 30, distance 60), a tail.
    Bytes in = without_repeats(100);
    in.insert(in.end(), in.begin(), in.begin() + 10);
    in.insert(in.end(), in.begin() + 50, in.begin() + 80);
    for (int i = 0; i < 20; ++i) in.push_back(static_cast<std::uint8_t>(200 + i));
    const Bytes out = compress_ac21(in);
    ASSERT_GT(out.size(), 110u);
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 100 - 23);
    // Short form: length 10, distance 100 (D - 1 = 99 = 3 + 16 * 6).
    EXPECT_EQ(out[102], 0xA3);
    EXPECT_EQ(out[103], 6 << 3);
    // Far form in place of the long-length form: 0x20 | (30 & 7), distance, 30 & 0xF8.
    EXPECT_EQ(out[104], 0x26);
    EXPECT_EQ(out[105], 60);
    EXPECT_EQ(out[106], 0);
    EXPECT_EQ(out[107], 0x18);
    EXPECT_EQ(decode(out, in.size()), in);
}

TEST(Ac21Compression, RoundTripsAndIsDeterministic) {
    const std::size_t sizes[] = {11, 12, 31, 32, 33, 63, 64, 65, 255, 1000, 4096, 0xF800, 100000, 300000};
    for (std::size_t n : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            Bytes in;
            switch (kind) {
                case 0: in = random_bytes(n, static_cast<std::uint32_t>(n)); break;
                case 1: in = record_like(n, static_cast<std::uint32_t>(n)); break;
                case 2: in = Bytes(n, 0); break;
                default:
                    in = random_bytes(n, 7);
                    for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<std::uint8_t>(in[i] % 3);
            }
            const Bytes out = compress_ac21(in);
            EXPECT_EQ(out, compress_ac21(in)) << n << "/" << kind;
            EXPECT_EQ(decode(out, n), in) << n << "/" << kind;
        }
    }
}

// Digests of the streams for the corpus, recorded when the compressor began
// to leave out matches that save nothing: the bytes never depend on what
// was compressed before.
TEST(Ac21Compression, StreamsStayTheRecordedBytes) {
    namespace cc = compression_corpus;
    using cc::digest_of;
    const auto inputs = cc::generated_inputs();
    ASSERT_EQ(inputs.size(), 363u);
    std::uint64_t h = cc::kFnvStart;
    std::vector<Bytes> streams;
    for (const Bytes& in : inputs) {
        streams.push_back(compress_ac21(in));
        h = digest_of(h, streams.back());
    }
    EXPECT_EQ(h, 0x7F1A0819F411B498ull);
    // Backwards and one in five, each input now after a different one.
    for (std::size_t i = inputs.size(); i-- > 0;)
        if (i % 5 == 0) ASSERT_EQ(compress_ac21(inputs[i]), streams[i]) << i;

    const std::pair<const char*, std::uint64_t> files[] = {
        {"ac1012_example_r13.dwg", 0x46D078DA96DAE5C3ull},
        {"ac1014_example_r14.dwg", 0xCE222178BC770957ull},
        {"ac1015_example.dwg", 0xEB1D60544EA711B4ull},
        {"ac1015_ts1_allentities_acad2000.dwg", 0x71EDA8FA12C163DFull},
    };
    for (const auto& [name, expected] : files) {
        const Bytes file = cc::read_file(std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name);
        ASSERT_GT(file.size(), 100000u) << name;
        EXPECT_EQ(cc::page_digest(file, [&](std::span<const std::uint8_t> page) { return compress_ac21(page); }), expected) << name;
    }
}

TEST(Ac21Decompression, HandWrittenStreams) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    const Case cases[] = {
        // Lead-in with a literal count of 3 in its byte 3 (row 3: stored 2 1 0).
        {"lead-in with count", {0x20, 0xEE, 0xEE, 0x03, 'c', 'b', 'a'}, {'a', 'b', 'c'}},
        // Long-length match written 0xF1 after a match with follow count 0:
        // length 1 + 19 = 20 at distance 1.
        {"0xF_ long-length",
         {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x30, 0x00, 0xF1, 0x00, 0x00},
         {1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
        // A match reaching before the first output byte copies nothing but
        // advances; a follow count at the end produces nothing.
        {"distance too far", {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0xF9}, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0}},
        // Far form with length 0 copies nothing.
        {"far length 0", {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 0x01, 0x00, 0x00}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        Bytes out(c.expected.size() + 64, 0);
        auto r = decompress_ac21(c.stream, 0, static_cast<std::uint32_t>(c.stream.size()), out);
        ASSERT_TRUE(r) << c.what << ": " << r.error().to_string();
        EXPECT_EQ(*r, c.expected.size()) << c.what;
        out.resize(c.expected.size());
        EXPECT_EQ(out, c.expected) << c.what;
    }

    // Lead-in whose byte 3 has no count: the first byte + 8 literal bytes.
    Bytes lead = {0x22, 0, 0, 0x08};
    const Bytes body = without_repeats(42);
    lead.insert(lead.end(), body.begin(), body.end());
    Bytes out(42 + 64, 0);
    auto r = decompress_ac21(lead, 0, static_cast<std::uint32_t>(lead.size()), out);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 42u);

    // A match that runs past the destination is cut at its end.
    const Bytes run = compress_ac21(Bytes(1000, 7));
    Bytes small(100, 0);
    r = decompress_ac21(run, 0, static_cast<std::uint32_t>(run.size()), small);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 1000u);
    EXPECT_EQ(small, Bytes(100, 7));

    // A stream that starts later in its source.
    Bytes shifted = {0xAA, 0xBB};
    shifted.insert(shifted.end(), run.begin(), run.end());
    Bytes full(1064, 0);
    r = decompress_ac21(shifted, 2, static_cast<std::uint32_t>(run.size()), full);
    ASSERT_TRUE(r);
    EXPECT_EQ(Bytes(full.begin(), full.begin() + 1000), Bytes(1000, 7));
}

TEST(Ac21Decompression, ShortDestinationGoesThroughScratch) {
    const Bytes in = {9, 8, 7, 6, 5};
    const Bytes c = compress_ac21(in);
    Bytes out(5, 0);
    ASSERT_TRUE(decompress_ac21_to(c, 0, static_cast<std::uint32_t>(c.size()), out));
    EXPECT_EQ(out, in);
}

TEST(Ac21Decompression, MalformedStreamsFailInsideTheirBuffers) {
    // Cut streams: every prefix of a real stream, the count still claiming the
    // whole length, so opcodes and literal runs run off the source.
    const Bytes in = record_like(5000, 3);
    const Bytes c = compress_ac21(in);
    std::size_t failures = 0;
    for (std::size_t cut = 0; cut < c.size(); cut += 7) {
        const Bytes part(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(cut));
        Bytes out(5064, 0);
        auto r = decompress_ac21(part, 0, static_cast<std::uint32_t>(c.size()), out);
        if (!r) {
            ++failures;
            EXPECT_EQ(r.error().kind(), CadError::Kind::Decompression);
        }
    }
    EXPECT_GT(failures, 0u);

    // A literal run longer than the destination.
    const Bytes lit = compress_ac21(without_repeats(300));
    Bytes small(100, 0);
    EXPECT_FALSE(decompress_ac21(lit, 0, static_cast<std::uint32_t>(lit.size()), small));
    // Count beyond the source.
    Bytes out(400, 0);
    (void)decompress_ac21(lit, 0, 100000, out);

    // Random garbage: errors or output, never an access outside the buffers.
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        Bytes junk = random_bytes(1 + rng() % 200, static_cast<std::uint32_t>(i));
        if (i % 3 == 0) junk[0] = static_cast<std::uint8_t>(rng() % 16);
        Bytes dst(rng() % 300, 0);
        (void)decompress_ac21_to(junk, 0, static_cast<std::uint32_t>(junk.size() + rng() % 8), dst);
    }
}
