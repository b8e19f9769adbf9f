/*
 * Checks the masking, inner-header parsing and plain-field reading done at the start of AC18-style
 * drawings. The mask and parser tests run on zero-filled buffers built in memory, so each expected
 * value comes straight from the pad, the mask or the fields stored by hand. The stream tests move
 * to byte 6, just past the version string, before reading: first on sample drawings, then on a
 * truncated one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "io/dwg/container/file_header_ac18.hpp"

using namespace tessark;

TEST(Ac18FileHead, PadSequenceAndMasks) {
    const auto pad = dwg_pad_sequence();
    const std::uint8_t start[] = {0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE,
                                  0x52, 0x90, 0x49, 0xF1, 0xF1, 0xBB, 0xE9, 0xEB};
    for (std::size_t k = 0; k < sizeof start; ++k) EXPECT_EQ(pad[k], start[k]) << k;

    std::vector<std::uint8_t> header(34, 0);  // the two trailing bytes are no whole word
    // A masked zero word shows the mask itself, here 0x4164536B ^ 0x12345678 = 0x53500513. The
    // same call again must restore the zeros, as XOR undoes itself.
    mask_page_header_ac18(header, 0x12345678);
    const std::uint32_t word = 0x4164536Bu ^ 0x12345678u;
    for (std::size_t k = 0; k < 32; k += 4) EXPECT_EQ(load_u32_le(header.data() + k), word);
    EXPECT_EQ(header[32], 0);
    EXPECT_EQ(header[33], 0);
    mask_page_header_ac18(header, 0x12345678);
    EXPECT_EQ(header, std::vector<std::uint8_t>(34, 0));

    std::vector<std::uint8_t> record(0x70, 0);
    mask_ac18_header_record(record);
    for (std::size_t k = 0; k < 0x6C; ++k) ASSERT_EQ(record[k], pad[k]);
    EXPECT_EQ(record[0x6C], 0);
}

TEST(Ac18FileHead, InnerHeaderIdentifier) {
    std::vector<std::uint8_t> record(0x6C, 0);
    std::memcpy(record.data(), "AcFssFcA", 8);
    store_u32_le(record.data() + 8, kAc18InnerHeaderTag);
    store_u64_le(record.data() + 0x54, 0x1234);
    store_u32_le(record.data() + 0x5C, 7);
    store_u32_le(record.data() + 0x68, 0xDEADBEEF);  // a wrong CRC is accepted
    auto inner = parse_ac18_inner_header(record);
    ASSERT_TRUE(inner.has_value());
    // The parser adds 0x100 to the stored address, so 0x1234 comes back as 0x1334.
    EXPECT_EQ(inner->page_map_address, 0x1334u);
    EXPECT_EQ(inner->section_map_id, 7u);

    // Offset 11 is the top byte of the little-endian tag at offset 8, so the eight letters still
    // match and the tag alone causes the rejection.
    record[11] = 1;  // "JMB" followed by a byte other than zero
    EXPECT_EQ(parse_ac18_inner_header(record).error().to_string(),
              "Invalid file format: Invalid AC18 inner file header identifier");
}

TEST(Ac18FileHead, PlainFieldsOfRealFiles) {
    // AutoCAD 2018 writes these maintenance bytes for the older versions too.
    for (const char* name : {"ac1018_example.dwg", "ac1021_example.dwg", "ac1024_example.dwg",
                             "ac1027_example.dwg", "ac1032_example.dwg"}) {
        std::ifstream file(std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name, std::ios::binary);
        ASSERT_TRUE(file.is_open()) << name;
        file.seekg(6);
        DwgFileHeader header;
        ASSERT_TRUE(read_file_header_fields_ac18(file, header).has_value()) << name;
        EXPECT_EQ(file.tellg(), 0x80) << name;
        EXPECT_EQ(header.code_page, 30) << name;  // ANSI_1252
        EXPECT_GT(header.preview_address, 0x100u) << name;
    }
}

TEST(Ac18FileHead, ShortFileIsIoError) {
    // 6 + 20 = 26 bytes, short of the 0x80 where a full read ends.
    std::istringstream file(std::string("AC1032") + std::string(20, '\0'));
    file.seekg(6);
    DwgFileHeader header;
    auto r = read_file_header_fields_ac18(file, header);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().to_string(), "IO error: failed to fill whole buffer");
}
