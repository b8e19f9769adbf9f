/*
 * Checks the CRC-16, CRC-32 and page checksum functions against fixed results for short inputs and
 * against slow versions that take one byte at a time. The slow CRCs are defined here, while the
 * slow checksum comes from the compression corpus helper. The comparisons run over many lengths,
 * start offsets and seeds, on random bytes from fixed seeds, so a failure repeats on the next run.
 * The last two tests cover the reader's records: page and section lookup, exact reads at an
 * offset, and progress calls.
 */
#include <gtest/gtest.h>

#include "support/compression_corpus.hpp"

#include <cstdint>
#include <random>
#include <sstream>
#include <string_view>
#include <vector>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/map_records.hpp"
#include "io/dwg/reader_records.hpp"

using namespace tessark;

namespace {

// The span borrows the characters, so the text must outlive it; the string literals passed here
// do.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crc, KnownValues) {
    EXPECT_EQ(crc16(kCrc16Seed, bytes_of("abc")), 0x6B39);
    // With no bytes the seed comes back unchanged, so this also fixes the value of kCrc16Seed.
    EXPECT_EQ(crc16(kCrc16Seed, {}), 0xC0C1);
    EXPECT_EQ(crc16(0, bytes_of("123456789")), 0xBB3D);  // CRC-16/ARC check value
    EXPECT_EQ(crc32(bytes_of("abc")), 0x352441C2u);
    EXPECT_EQ(crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
}

TEST(PageChecksum, KnownValues) {
    // The low half is the byte sum, 97 + 98 + 99 = 294 = 0x126; the high half adds up the running
    // sums, 97 + 195 + 294 = 586 = 0x24A.
    EXPECT_EQ(page_checksum(0, bytes_of("abc")), 0x024A0126u);
    EXPECT_EQ(page_checksum(1, bytes_of("abc")), 0x024D0127u);
    std::vector<std::uint8_t> zeros(0x7400, 0);
    EXPECT_EQ(page_checksum(0, zeros), 0u);
}

TEST(PageChecksum, BlockReductionMatchesSingleReduction) {
    // From a seed of 0xFFF0FFF0, 5552 bytes of 0xFF raise the second sum to 4294690200, just under
    // 2^32, and one more byte would overflow 32 bits. The lengths sit on both sides of that limit.
    for (std::size_t length : {5551u, 5552u, 5553u, 20000u}) {
        std::vector<std::uint8_t> data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(0xFF - (i * 7) % 13);
        for (std::uint32_t seed : {0u, 1u, 0xFFF0FFF0u}) {
            // 64-bit sums cannot overflow at these lengths, so one reduction at the end gives the
            // exact result.
            std::uint64_t s1 = seed & 0xFFFF, s2 = seed >> 16;
            for (auto b : data) {
                s1 += b;
                s2 += s1;
            }
            const auto expected = static_cast<std::uint32_t>(((s2 % 65521) << 16) | (s1 % 65521));
            EXPECT_EQ(page_checksum(seed, data), expected) << length << " " << seed;
        }
    }
}

TEST(PageChecksum, ChainsOverTwoRuns) {
    std::vector<std::uint8_t> data(9000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 5);
    const std::span<const std::uint8_t> all(data);
    // A result holds both reduced sums, so it can serve as the seed for the bytes that follow.
    const auto first = page_checksum(0, all.first(5552));
    EXPECT_EQ(page_checksum(first, all.subspan(5552)), page_checksum(0, all));
}

// The definitions, a byte at a time, straight from the bit rules.
std::uint16_t crc16_bitwise(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // Bits leave at the low end, so the polynomial is in reflected form. From crc 0, the byte
        // 0x01 gives 0xA001 after one step and 0xC0C1 after eight.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

std::uint32_t crc32_bitwise(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // The final inversion undoes the starting value when there are no bytes, which is why empty
    // input gives 0.
    return ~crc;
}

using compression_corpus::adler_bytewise;

// Random bytes with room for starts off every alignment.
std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    return b;
}

TEST(Crc, EightBytesAtATimeEqualsTheBitwiseDefinition) {
    const auto buffer = random_bytes(300000, 5);
    const std::span<const std::uint8_t> all(buffer);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 64; ++n) lengths.push_back(n);
    // The longest run, 299990 bytes from start 5, ends at 299995 and stays inside the buffer;
    // subspan does not check its bounds.
    for (std::size_t n : {127u, 1000u, 4099u, 0x7400u, 100003u, 299990u}) lengths.push_back(n);
    for (std::size_t n : lengths) {
        // Every alignment for the short runs, two for the long ones.
        for (std::size_t start = 0; start < 8; start += n <= 64 ? 1 : 5) {
            const auto bytes = all.subspan(start, n);
            for (std::uint16_t seed : {std::uint16_t{0}, kCrc16Seed, std::uint16_t{0xFFFF}})
                ASSERT_EQ(crc16(seed, bytes), crc16_bitwise(seed, bytes)) << n << " at " << start;
            ASSERT_EQ(crc32(bytes), crc32_bitwise(bytes)) << n << " at " << start;
        }
    }
}

TEST(PageChecksum, GroupedSumsEqualTheBytewiseDefinition) {
    const auto buffer = random_bytes(40000, 6);
    const std::span<const std::uint8_t> all(buffer);
    const std::vector<std::uint8_t> high(20000, 0xFF);  // the largest sums between reductions
    // The lengths lie around groups of 8, 16 and 64 bytes and around one and two blocks of 5552.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 5551u, 5552u, 5553u, 5559u, 5560u, 11105u, 30001u}) {
        for (std::size_t start = 0; start < 8; ++start) {
            // The halves of 0xFFFFFFFF are 65535, above the modulus 65521, so this seed starts
            // with sums that are not yet reduced.
            for (std::uint32_t seed : {0u, 1u, 0xFFF0FFF0u, 0xFFFFFFFFu}) {
                ASSERT_EQ(page_checksum(seed, all.subspan(start, n)), adler_bytewise(seed, all.subspan(start, n)))
                    << n << " at " << start << " seed " << seed;
                // The length is capped because 30001 exceeds the 20000 bytes of this vector.
                ASSERT_EQ(page_checksum(seed, std::span(high).first(std::min(n, high.size()))),
                          adler_bytewise(seed, std::span(high).first(std::min(n, high.size()))));
            }
        }
    }
    // Another reading order of each group of eight.
    const std::array<std::uint8_t, 8> weights = {2, 1, 4, 3, 6, 5, 8, 7};
    for (std::size_t n : {0u, 5u, 8u, 13u, 5552u, 5560u, 20003u}) {
        const auto bytes = all.subspan(3, n);
        std::vector<std::uint8_t> read;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (std::size_t place = 0; place < 8; ++place)
                for (std::size_t k = 0; k < 8; ++k)
                    if (8u - weights[k] == place) read.push_back(bytes[i + k]);
        // Bytes left over after the last full group keep their stored order; with n = 13 that is
        // the last five.
        read.insert(read.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end());
        EXPECT_EQ(page_checksum_grouped(0x12345678u, bytes, weights), adler_bytewise(0x12345678u, read)) << n;
    }
}

TEST(ReaderRecords, StartEmptyAndLaterPageWins) {
    DwgFileHeader header;
    EXPECT_FALSE(header.paged);
    EXPECT_TRUE(header.sections.empty());
    EXPECT_TRUE(header.page_map.empty());
    EXPECT_TRUE(header.locators.empty());
    EXPECT_EQ(header.objects_offset, 0);
    add_page_map_entry(header, PageMapEntry{7, 0x100, 0x7400});
    // The same key again replaces the entry instead of adding a second one.
    add_page_map_entry(header, PageMapEntry{7, 0x9000, 0x400});
    ASSERT_EQ(header.page_map.size(), 1u);
    EXPECT_EQ(header.page_map.at(7), (PageMapEntry{7, 0x9000, 0x400}));

    for (std::uint64_t size : {1u, 2u}) {
        SectionDescriptor section;
        section.name = "AcDb:Header";
        section.total_size = size;
        header.sections.push_back(section);
    }
    ASSERT_NE(find_section(header, "AcDb:Header"), nullptr);
    // Two sections share the name, and the lookup returns the one added first.
    EXPECT_EQ(find_section(header, "AcDb:Header")->total_size, 1u);
    EXPECT_EQ(find_section(header, "AcDb:Classes"), nullptr);
}

TEST(ReaderRecords, ExactReadsAndProgress) {
    std::istringstream file(std::string("AC1018\x01\x02\x03", 9));
    DwgReader reader;
    reader.file = &file;
    auto head = read_exact_at(reader, 0, 6);
    ASSERT_TRUE(head);
    EXPECT_EQ(std::string(head->begin(), head->end()), "AC1018");
    EXPECT_EQ(read_exact_at(reader, 6, 3)->back(), 3);
    // Past the end, and a count that would need a huge buffer, are Io errors.
    EXPECT_EQ(read_exact_at(reader, 7, 3).error().kind(), CadError::Kind::Io);
    EXPECT_EQ(read_exact_at(reader, 20, 1).error().kind(), CadError::Kind::Io);
    // A count of 2^40 has to come back as an error value, not as a failed allocation.
    EXPECT_EQ(read_exact_at(reader, 0, std::size_t{1} << 40).error().kind(), CadError::Kind::Io);
    // The file stays usable after a failed read.
    EXPECT_TRUE(read_exact_at(reader, 0, 9));

    std::vector<std::uint16_t> seen;
    reader.progress = std::make_shared<std::function<void(std::uint16_t)>>([&](std::uint16_t v) { seen.push_back(v); });
    report_progress(reader, 20);
    report_progress(reader, 1000);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{20, 1000}));
    DwgReader no_file;
    EXPECT_EQ(read_exact_at(no_file, 0, 1).error().kind(), CadError::Kind::Io);
}

}  // namespace
