/*
 * Feeds damaged SAT texts and SAB bytes to the parsers, writers and queries, where surviving the
 * input matters more than the result. Valid bodies are mutated by a seeded generator and passed
 * through one helper that calls the operations in turn. Separate cases claim enormous string
 * lengths.
 */
#include <gtest/gtest.h>

#include <random>

#include "acis_test_support.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/queries.hpp"
#include "entities/acis/sab.hpp"
#include "entities/acis/writer.hpp"

using namespace tessark;

namespace {

// Runs every operation on the data; none may crash, read out of bounds or
// loop, whatever the bytes are.
void exercise(const ModelerData& data) {
    // The writers need a parsed model; the calls further down take the raw data and so also run
    // when parsing fails.
    if (auto m = parse_acis_data(data)) {
        (void)write_sat(*m);
        (void)write_sab_model(*m);
    }
    (void)acis_bounding_box(data);
    (void)find_acis_transform(data);
    ModelerData moved = data;
    transform_acis_body(moved, Matrix4{});
    (void)sab_bytes_for(data);
}

ModelerData text_data(std::string text) {
    ModelerData d;
    d.sat_text = std::move(text);
    return d;
}

}  // namespace

TEST(AcisRobustness, MutatedTextAndBytesNeverCrash) {
    // The fixed seed makes each run produce the same mutations, so a failure can be repeated.
    std::mt19937 rng(12345);
    const std::string text = acis_test::kBody700;
    const std::vector<std::uint8_t> sab = sab_bytes_for(text_data(text)).value();
    const std::string old_text = acis_test::kBody400;
    for (int round = 0; round < 400; ++round) {
        std::string t = round % 2 ? text : old_text;
        std::vector<std::uint8_t> b = sab;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // Both sizes have to be non-zero for the modulo; the refills at the end of the loop
            // body ensure that.
            const std::size_t ti = rng() % t.size();
            const std::size_t bi = rng() % b.size();
            switch (rng() % 3) {
                case 0:
                    t[ti] = static_cast<char>(rng());
                    b[bi] = static_cast<std::uint8_t>(rng());
                    break;
                case 1:
                    t.erase(ti, 1 + rng() % 16);
                    // string::erase limits the count itself, but a vector iterator past the end is
                    // undefined, hence the clamp.
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(bi),
                            b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), bi + 1 + rng() % 16)));
                    break;
                default:
                    // Seven characters, so the index never picks the literal's closing null.
                    t.insert(ti, 1, "@#$-\n \xC3"[rng() % 7]);
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(bi), static_cast<std::uint8_t>(rng() % 25));
                    break;
            }
            if (t.empty()) t.push_back('7');
            if (b.empty()) b = {0};
        }
        exercise(text_data(t));
        ModelerData binary;
        binary.is_binary = true;
        binary.sab_data = b;
        exercise(binary);
        if (auto parsed = parse_sab(b)) {
            EXPECT_LE(parsed->consumed_length, b.size());
        }
    }
}

TEST(AcisRobustness, HugeCountsAllocateNothing) {
    // A counted string that claims 4 GiB is refused before anything is reserved.
    auto b = acis_test::SabBuilder{}.header(700).name("x").byte(9).u32(0xFFFFFFFF).raw("abc");
    EXPECT_FALSE(parse_sab(b.bytes));
    auto header = acis_test::SabBuilder{}.raw("ACIS BinaryFile").u32(700).u32(0xFFFFFFFF).u32(0).u32(0)
                      .byte(9).u32(0xFFFFFFFF);
    EXPECT_FALSE(parse_sab(header.bytes));
    // The count is 2^64 - 1, so adding it to a position would wrap. Unlike the binary parser, the
    // text parser accepts such a count.
    EXPECT_TRUE(parse_sat("700 0 1 0\n@18446744073709551615 x\n1\nx $-1 -1 @18446744073709551615 y #\n"));
}
