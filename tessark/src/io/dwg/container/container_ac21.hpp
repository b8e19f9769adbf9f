#pragma once
#include <array>
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/cad_error.hpp"
#include "io/dwg/container/map_records.hpp"
#include "io/dwg/reader_records.hpp"

namespace tessark {

// The AC1021 file layout: a plain 0x80-byte prefix, a 0x400-byte file header
// protected by a Reed-Solomon code, then pages from 0x480 on. Every page
// offset that the layout stores counts from 0x480.
inline constexpr std::uint64_t kAc21PrefixSize = 0x80;
inline constexpr std::size_t kAc21FileHeaderSize = 0x400;
inline constexpr std::uint64_t kAc21PagesBase = 0x480;
inline constexpr std::size_t kAc21HeaderBlocks = 3;
inline constexpr std::size_t kAc21HeaderDataSize = 717;  // 3 code words of 239 data bytes
inline constexpr std::size_t kAc21HeaderRecordHead = 0x20;
inline constexpr std::size_t kAc21MetadataSize = 0x110;
inline constexpr std::size_t kAc21CheckDataOffset = 0x3D8;
// No page buffer holds more data than this.
inline constexpr std::uint64_t kAc21MaxPageData = 100000000;
// The largest maximum page size of the layout's sections.
inline constexpr std::uint64_t kAc21LargestPageSize = 0xF800;
inline constexpr std::uint64_t kAc21EncodingCoded = 4;
inline constexpr std::uint64_t kAc21EncodingStored = 1;
inline constexpr std::size_t kAc21SectionRecordHead = 64;
inline constexpr std::size_t kAc21PageEntrySize = 56;

// The sections the layout knows: name, hash code, encoding and the
// uncompressed length of a full page.
struct Ac21SectionInfo {
    std::string_view name;
    std::uint32_t hash_code;
    std::uint32_t encoding;
    std::uint64_t max_page_size;
};
extern const std::array<Ac21SectionInfo, 15> kAc21SectionTable;
const Ac21SectionInfo* find_ac21_section_info(std::string_view name);

// The 0x110-byte metadata block of the file header: 34 little-endian 64-bit
// fields, in this order.
struct Ac21Metadata {
    std::uint64_t header_size = 0;                   // 0x00
    std::uint64_t file_size = 0;                     // 0x08
    std::uint64_t pages_map_crc_compressed = 0;      // 0x10
    std::uint64_t pages_map_correction = 0;          // 0x18 repeat factor
    std::uint64_t pages_map_crc_seed = 0;            // 0x20
    std::uint64_t pages_map2_offset = 0;             // 0x28
    std::uint64_t pages_map2_id = 0;                 // 0x30
    std::uint64_t pages_map_offset = 0;              // 0x38
    std::uint64_t pages_map_id = 0;                  // 0x40
    std::uint64_t header2_offset = 0;                // 0x48
    std::uint64_t pages_map_size_compressed = 0;     // 0x50
    std::uint64_t pages_map_size_uncompressed = 0;   // 0x58
    std::uint64_t pages_amount = 0;                  // 0x60
    std::uint64_t pages_max_id = 0;                  // 0x68
    std::uint64_t unknown_0x70 = 0;                  // 0x70
    std::uint64_t unknown_0x78 = 0;                  // 0x78
    std::uint64_t pages_map_crc_uncompressed = 0;    // 0x80
    std::uint64_t unknown_0x88 = 0;                  // 0x88
    std::uint64_t unknown_0x90 = 0;                  // 0x90
    std::uint64_t unknown_0x98 = 0;                  // 0x98
    std::uint64_t sections_amount = 0;               // 0xA0 section count + 1
    std::uint64_t sections_map_crc_uncompressed = 0; // 0xA8
    std::uint64_t sections_map_size_compressed = 0;  // 0xB0
    std::uint64_t sections_map2_id = 0;              // 0xB8
    std::uint64_t sections_map_id = 0;               // 0xC0
    std::uint64_t sections_map_size_uncompressed = 0;// 0xC8
    std::uint64_t sections_map_crc_compressed = 0;   // 0xD0
    std::uint64_t sections_map_correction = 0;       // 0xD8 repeat factor
    std::uint64_t sections_map_crc_seed = 0;         // 0xE0
    std::uint64_t stream_version = 0;                // 0xE8
    std::uint64_t crc_seed = 0;                      // 0xF0
    std::uint64_t crc_seed_encoded = 0;              // 0xF8
    std::uint64_t random_seed = 0;                   // 0x100
    std::uint64_t header_crc64 = 0;                  // 0x108
    bool operator==(const Ac21Metadata&) const = default;
};

// The 34 fields into a new 0x110-byte buffer, and back.
std::array<std::uint8_t, kAc21MetadataSize> copy_ac21_metadata(const Ac21Metadata& metadata);
Ac21Metadata parse_ac21_metadata(std::span<const std::uint8_t, kAc21MetadataSize> bytes);

// Sizes of one coded page buffer: A = the stored size rounded up to a
// multiple of 8 (on its low 32 bits), data length A * factor, block count
// ceil(data length / k), coded length blocks * 255.
struct Ac21PageLayout {
    std::uint64_t data_length = 0;
    std::uint64_t blocks = 0;
    std::uint64_t coded_length = 0;
};
// Fails with "Invalid page buffer size: ..." for a data length outside 1 to
// 100000000. A stored size beyond `file_length` cannot lie in the file and
// fails as well, before any buffer is sized by it.
Result<Ac21PageLayout> ac21_page_layout(std::uint64_t stored_size, std::uint64_t factor, std::uint64_t k,
                                        std::uint64_t file_length = UINT64_MAX);

// Reads one system page (pages map or sections map) at `offset` (from 0x480):
// the coded bytes of its stored size and repeat factor, de-interleaved and
// decompressed to `uncompressed_size` bytes. Coded bytes past the end of the
// file read as zero.
Result<std::vector<std::uint8_t>> read_ac21_system_page(std::istream& file, std::uint64_t offset,
                                                        std::uint64_t stored_size, std::uint64_t uncompressed_size,
                                                        std::uint64_t factor);

// Enters the records of a pages map (size, page number; two zeros end it)
// into `header.page_map`, each page at the running sum of the sizes before
// it. A negative number marks a free gap: it is entered under its absolute
// value only while no real page has that number, and a real page replaces
// it. Data that end inside a record fail with "failed to fill whole buffer".
Status parse_ac21_pages_map(std::span<const std::uint8_t> map, DwgFileHeader& header);

// Appends the records of a sections map to `header.sections`, with one Info
// note per page entry. A record whose name length is 0 or negative is read
// with its page entries and dropped; a record cut short ends the walk.
void parse_ac21_sections_map(DwgReader& reader, std::span<const std::uint8_t> map, DwgFileHeader& header);

// Reads the file header (the file stands at 0x80), the pages map and the
// sections map into `header.page_map` and `header.sections`, with Info
// notes of the stored check values, which are not verified.
Status read_file_header_ac21(DwgReader& reader, DwgFileHeader& header);

// One page for the parallel decoding stage. `page_number` and
// `uncompressed_size` place the result and come back unchanged.
struct Ac21PageJob {
    enum class Kind : std::uint8_t { Stored, Encoded, Failed };
    Kind kind = Kind::Stored;
    std::int64_t page_number = 0;
    std::uint64_t uncompressed_size = 0;
    std::vector<std::uint8_t> bytes;  // stored bytes, or the coded bytes
    std::uint64_t data_length = 0;    // encoded: aligned data length
    std::uint64_t blocks = 0;         // encoded: code words
    std::uint64_t compressed_size = 0;
    std::string error;  // failed: why the page could not be read
};

struct Ac21PageResult {
    std::int64_t page_number = 0;
    std::uint64_t uncompressed_size = 0;
    bool failed = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

// Decodes the jobs on the global pool; results come back in job order. An
// encoded page that cannot be decoded comes back failed with the error's
// text.
std::vector<Ac21PageResult> decode_pages_parallel_ac21(std::vector<Ac21PageJob> jobs, std::size_t k);

}  // namespace tessark
