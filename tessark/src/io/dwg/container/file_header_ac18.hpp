#pragma once
#include <array>
#include <cstdint>
#include <istream>
#include <span>

#include "document/cad_error.hpp"
#include "io/byte_io.hpp"
#include "io/dwg/container/map_records.hpp"

namespace tessark {

// Fixed places of the paged file head.
inline constexpr std::uint64_t kAc18FileHeadSize = 0x100;
inline constexpr std::uint64_t kAc18InnerHeaderOffset = 0x80;
inline constexpr std::size_t kAc18InnerHeaderSize = 0x6C;
// The word after "AcFssFcA": the bytes "JMB" and 0x00.
inline constexpr std::uint32_t kAc18InnerHeaderTag = 0x00424D4A;

// Reads the plain fields of an AC18 or AC21 file head. The file must stand at
// offset 6, just after the version code; it is left at 0x80. Keeps the
// maintenance version (0x0B), the preview address (0x0D) and the code page
// (0x13) in the header; the other fields are read and passed over. A short
// read is an Io error ("failed to fill whole buffer").
Status read_file_header_fields_ac18(std::istream& file, DwgFileHeader& header);

// The DWG format's 256-byte pad sequence (a linear congruential series);
// computed on each call.
std::array<std::uint8_t, 256> dwg_pad_sequence();

// XORs the inner header record with the first 0x6C bytes of the pad
// sequence; the same call masks and unmasks. Touches at most 0x6C bytes.
void mask_ac18_header_record(std::span<std::uint8_t> record);

// XORs every whole 32-bit word with 0x4164536B ^ the low 32 bits of the
// page's file offset; the same call masks and unmasks.
void mask_page_header_ac18(std::span<std::uint8_t> header, std::uint64_t file_offset);

// What the reader takes from the unmasked inner header.
struct Ac18InnerHeader {
    std::uint64_t page_map_address = 0;  // file offset: the stored value + 0x100
    std::uint32_t section_map_id = 0;
};

// Checks the identifier of an unmasked inner header ("AcFssFcA", then
// 0x00424D4A) and takes the page-map address and the section-map page
// number. A wrong identifier, or a record shorter than 0x6C bytes, is
// "Invalid AC18 inner file header identifier".
Result<Ac18InnerHeader> parse_ac18_inner_header(std::span<const std::uint8_t> record);

}  // namespace tessark
