#pragma once
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/cad_error.hpp"
#include "document/version.hpp"
#include "io/dwg/container/compressor_ac18.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/map_records.hpp"
#include "io/dwg/reader_records.hpp"

namespace tessark {

// ---------------------------------------------------------------------------
// Layout values of the paged container.

inline constexpr std::uint32_t kAc18DataPageType = 0x4163043B;
inline constexpr std::uint32_t kAc18SectionMapPageType = 0x4163003B;
inline constexpr std::uint32_t kAc18PageMapPageType = 0x41630E3B;
inline constexpr std::size_t kAc18DataPageHeaderSize = 32;
inline constexpr std::size_t kAc18SystemPageHeaderSize = 20;
// The largest compressed size of a page that the reader accepts.
inline constexpr std::uint64_t kAc18MaxCompressedPageSize = 10'000'000;
// The page size of the writer's data pages, and the value in the section map's head.
inline constexpr std::uint32_t kAc18DefaultPageSize = 0x7400;

// ---------------------------------------------------------------------------
// Reading.

// The whole file-head step of a paged file: the plain fields from offset 6,
// the masked inner header at 0x80 (identifier checked, "paged" set, its Info
// line added), then the page map and the section map.
Status read_paged_file_header_ac18(DwgReader& reader, DwgFileHeader& header);

// Reads the page-map system page at its file offset and fills page_map.
Status read_page_map_ac18(DwgReader& reader, DwgFileHeader& header, std::uint64_t page_map_offset);

// Reads the section-map system page (looked up in page_map) and appends the
// descriptors to sections.
Status read_section_map_ac18(DwgReader& reader, DwgFileHeader& header, std::uint32_t section_map_id);

// A section name field: the bytes before the first zero byte (all 64 when
// there is none), as UTF-8 with invalid sequences replaced by U+FFFD.
std::string section_name_from_field(std::span<const std::uint8_t> field);

// One data page of a section as read from the file.
struct Ac18PageJob {
    std::uint64_t start_offset = 0;  // of the page's data within the section
    std::vector<std::uint8_t> data;  // the stored bytes behind the page header
};

// A page's data, or the reason it could not be decompressed.
struct Ac18PageResult {
    std::uint64_t start_offset = 0;
    Result<std::vector<std::uint8_t>> data;
};

// Decompresses (or, for a stored section, passes on) the pages on the
// global pool; results come back in the order of the input. A compressed page
// gives at most max_page_size bytes; a damaged one gives its error.
std::vector<Ac18PageResult> decompress_pages_parallel_ac18(std::vector<Ac18PageJob> pages, bool compressed,
                                                           std::uint64_t max_page_size);

// The bytes of one named section of a paged file: its data pages read in
// batches of twice the pool's workers, decompressed on the pool and placed at
// their start offsets in a zero-filled buffer of the section's total size.
//
// A page whose compressed size is 0 or above 10,000,000 is noted (Info) and
// left zero; a page that does not decompress is noted (Error) and left zero.
// A missing section or page number, a failed read, or a total size larger
// than the section's pages can hold is the section's error.
Result<std::vector<std::uint8_t>> read_section_ac18(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name);

// ---------------------------------------------------------------------------
// Writing.

// One page as the writer placed it.
struct WrittenPage {
    std::uint64_t start_offset = 0;     // in the section
    std::uint64_t compressed_size = 0;  // bytes behind the header
    std::uint64_t data_size = 0;        // section bytes in the page, before zero padding
    std::uint64_t file_offset = 0;
    std::uint64_t size_in_file = 0;
    std::uint64_t recorded_page_size = 0;
    std::uint32_t compression_type = 2;
    std::uint32_t page_number = 0;
    std::uint32_t header_checksum = 0;
    std::uint32_t data_checksum = 0;
    std::uint32_t page_type = 0;
};

// One section as the writer recorded it.
struct WrittenSection {
    std::string name;
    std::vector<WrittenPage> pages;
    std::uint64_t total_size = 0;
    std::uint32_t page_size = 0;
    std::uint32_t page_type = kAc18DataPageType;
    std::uint32_t page_count = 0;
    std::uint32_t compressed = 2;  // 2 compressed, 1 stored
    std::uint32_t section_id = 0;
    std::uint32_t encrypted = 0;
};

// The ids of the sections in the section map, fixed across versions as real
// files number them; they are listed by descending id after an unnamed entry
// of id 0.
inline constexpr std::pair<std::string_view, std::uint32_t> kAc18SectionIds[] = {
    {"AcDb:Header", 1},      {"AcDb:AuxHeader", 2},    {"AcDb:Classes", 3},      {"AcDb:Handles", 4},
    {"AcDb:Template", 5},    {"AcDb:ObjFreeSpace", 6}, {"AcDb:AcDbObjects", 7},  {"AcDb:RevHistory", 8},
    {"AcDb:SummaryInfo", 9}, {"AcDb:Preview", 10},     {"AcDb:AppInfo", 11},     {"AcDb:AppInfoHistory", 12},
    {"AcDb:AcDsPrototype_1b", 13},
};
inline constexpr std::uint32_t kAc18FirstFreeSectionId = 14;

struct Ac18ContainerWriter {
    // Insertion order; a name added again keeps its place and takes the new record.
    std::vector<WrittenSection> sections;
    std::vector<WrittenPage> pages;  // file order
    MatchTable system_page_table;
    std::uint64_t last_page_end_address = 0;
    std::uint64_t second_header_address = 0;
    std::uint64_t page_map_address = 0;
    std::uint32_t next_section_id = kAc18FirstFreeSectionId;  // for names without a fixed id
    std::uint32_t page_array_size = 0;
    std::uint32_t page_map_page_number = 0;
    std::uint32_t section_map_page_number = 0;
    std::uint32_t last_page_number = 0;
    std::uint32_t page_amount = 0;
    std::uint32_t gap_amount = 0;
    std::uint16_t code_page = 0;
    DwgVersion version = DwgVersion::AC1018;
    std::uint8_t maintenance_version = 0;
};

// A writer for the target version and code page, with the version's
// maintenance byte (AC1018 0, AC1024 30, AC1027 29, AC1032 4).
Ac18ContainerWriter new_ac18_container_writer(DwgVersion version, std::uint16_t code_page);
std::uint8_t ac18_maintenance_version(DwgVersion version);

// Cuts the section into pages, compresses them on the pool (when asked) and
// writes them with masked, checksummed headers. The output must already hold
// the 0x100 reserved bytes of the file head.
Status add_section_ac18(Ac18ContainerWriter& writer, std::ostream& out, std::string_view name,
                        std::span<const std::uint8_t> data, bool compressed, std::uint32_t page_size);

// A page of a section ready for compression: start offset, data length and bytes.
struct Ac18PageInput {
    std::uint64_t start_offset = 0;
    std::uint64_t data_length = 0;
    std::span<const std::uint8_t> data;
};
struct Ac18PageOutput {
    std::uint64_t start_offset = 0;
    std::uint64_t data_length = 0;
    std::vector<std::uint8_t> bytes;  // padded to the page size, compressed when asked
    bool failed = false;              // the page's job failed; no bytes
    std::uint32_t data_checksum = 0;  // page_checksum(0, bytes), taken by the page's job
};
std::vector<Ac18PageOutput> compress_pages_ac18(std::span<const Ac18PageInput> pages, std::uint32_t page_size,
                                                bool compressed);

// Appends the 32-byte data page header in field order (unmasked).
void write_data_page_header_ac18(std::vector<std::uint8_t>& out, std::uint32_t section_id,
                                 const WrittenPage& page, std::uint32_t page_type);

// Writes the section map, the page map, the trailing inner header copy and
// finally the file head at offset 0; leaves the output at its end.
Status write_ac18_file_header(Ac18ContainerWriter& writer, std::ostream& out);

// The 0x6C-byte inner header of the writer's current fields, masked.
std::vector<std::uint8_t> build_ac18_header_record(const Ac18ContainerWriter& writer);

}  // namespace tessark
