#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/reader_records.hpp"

using namespace tessark;

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crc, KnownValues) {
    EXPECT_EQ(crc16(kCrc16Seed, bytes_of("abc")), 0x6B39);
    EXPECT_EQ(crc16(kCrc16Seed, {}), 0xC0C1);
    EXPECT_EQ(crc16(0, bytes_of("123456789")), 0xBB3D);  // CRC-16/ARC check value
    EXPECT_EQ(crc32(bytes_of("abc")), 0x352441C2u);
    EXPECT_EQ(crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
}

TEST(PageChecksum, KnownValues) {
    EXPECT_EQ(page_checksum(0, bytes_of("abc")), 0x024A0126u);
    EXPECT_EQ(page_checksum(1, bytes_of("abc")), 0x024D0127u);
    std::vector<std::uint8_t> zeros(0x7400, 0);
    EXPECT_EQ(page_checksum(0, zeros), 0u);
}

TEST(PageChecksum, BlockReductionMatchesSingleReduction) {
    for (std::size_t length : {5551u, 5552u, 5553u, 20000u}) {
        std::vector<std::uint8_t> data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(0xFF - (i * 7) % 13);
        for (std::uint32_t seed : {0u, 1u, 0xFFF0FFF0u}) {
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
    const auto first = page_checksum(0, all.first(5552));
    EXPECT_EQ(page_checksum(first, all.subspan(5552)), page_checksum(0, all));
}

TEST(ReaderRecords, StartEmptyAndLaterPageWins) {
    DwgFileHeader header;
    EXPECT_FALSE(header.paged);
    EXPECT_TRUE(header.sections.empty());
    EXPECT_TRUE(header.page_map.empty());
    EXPECT_TRUE(header.locators.empty());
    EXPECT_EQ(header.objects_offset, 0);
    add_page_map_entry(header, PageMapEntry{7, 0x100, 0x7400});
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
