#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "document/cad_error.hpp"
#include "document/version.hpp"
#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/container/map_records.hpp"

namespace tessark {

// The writer's random source: a Mersenne-Twister state whose outputs are raw
// state words (no tempering), always started from the same seed, so that the
// same sections give the same file. It supplies the random words and filler
// bytes of the file header.
struct Ac21Random {
    std::array<std::uint32_t, 624> state{};
    std::size_t index = 0;
    std::array<std::uint32_t, 128> side{};  // words drawn ahead for filler bytes
};

Ac21Random new_ac21_random();
void twist_ac21_random(Ac21Random& rng);
std::uint64_t next_random_u64(Ac21Random& rng);
// A random word carrying a 10-bit value in fixed bit positions.
std::uint64_t random_word_with_value(Ac21Random& rng, std::uint32_t value);
void fill_random_bytes(Ac21Random& rng, std::span<std::uint8_t> bytes);

// One page in the file, in file order.
struct Ac21WrittenPage {
    std::uint64_t number = 0;
    std::uint64_t size = 0;    // recorded size: a multiple of 32
    std::uint64_t offset = 0;  // absolute file offset
};

// The state of one AC1021 container write. The output must already hold
// 0x480 placeholder bytes for the prefix and the file header; sections are
// added in the writer's order, then `write_ac21_file_header` completes the
// file.
struct Ac21ContainerWriter {
    std::vector<SectionDescriptor> sections;  // in the order they were added
    std::vector<Ac21WrittenPage> pages;
    std::uint64_t crc_seed = 0;
    std::uint64_t next_page_number = 1;
    bool no_compression = false;  // sections of the compressed kind stored uncompressed
    DwgVersion version = DwgVersion::AC1021;
    std::uint16_t code_page = 30;  // the drawing's code page number (30: ANSI_1252)
};

// One data page ready to be written.
struct Ac21EncodedPage {
    std::uint64_t data_offset = 0;
    std::vector<std::uint8_t> coded;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t stored_size = 0;
    std::uint64_t checksum = 0;
    std::uint64_t crc = 0;
    bool failed = false;  // the page's job failed; nothing to write
};

// How a page of a compressed section that compression does not shorten is
// stored: as its own bytes (stored size = data size), as real files store
// their small sections, or as one literal run of the compressed form, for
// the sections that readers always decompress.
enum class Ac21IncompressiblePage { Raw, LiteralStream };

// Encodes consecutive pages of one section on the global pool, results in
// page order. `first_index` is the index of the run's first page within the
// section; `page_size` its maximum page size.
std::vector<Ac21EncodedPage> encode_pages_ac21(std::span<const std::uint8_t> run, std::uint64_t page_size,
                                               std::uint64_t first_index, std::uint64_t encoding,
                                               Ac21IncompressiblePage incompressible = Ac21IncompressiblePage::Raw);

// Writes a section's pages at the current end of the output and records it.
// A section keeps the table's encoding, also when a page of a compressed
// section does not compress shorter than its data; with compression off a
// section of the compressed kind is stored uncompressed (encoding 1) in
// pages of the table's size. An uncompressed section of the table is one
// page, as in real files. The objects section may get zero bytes after its
// end so that its last page compresses shorter than its data. An unknown name fails with "Unknown
// AC21 section: {}" and writes nothing.
Status add_section_ac21(Ac21ContainerWriter& writer, std::ostream& out, std::string_view name,
                        std::span<const std::uint8_t> bytes);

// What a written system page reports.
struct Ac21SystemPage {
    std::uint64_t number = 0;
    std::uint64_t offset = 0;  // absolute file offset
    std::uint64_t stored_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t crc_stored = 0;
    std::uint64_t crc_uncompressed = 0;
    std::uint64_t factor = 0;
};

struct Ac21EncodedSystemPage {
    std::vector<std::uint8_t> coded;
    Ac21SystemPage info;
};

// The planned size of a system page holding `map_size` bytes.
std::uint64_t ac21_system_page_size(std::uint64_t map_size);

Ac21EncodedSystemPage encode_ac21_system_page(std::uint64_t crc_seed, std::span<const std::uint8_t> map,
                                              std::uint64_t planned_size);
// Writes a system page at the current position with the next page number.
Result<Ac21SystemPage> write_ac21_system_page(Ac21ContainerWriter& writer, std::ostream& out,
                                              std::span<const std::uint8_t> map);
// Writes a system page at an absolute position under a given number, without
// taking a number or recording the page.
Result<Ac21SystemPage> write_ac21_system_page_at(const Ac21ContainerWriter& writer, std::ostream& out,
                                                 std::span<const std::uint8_t> map, std::uint64_t position,
                                                 std::uint64_t number, std::uint64_t planned_size);

// The five check-data words of the file header: two CRCs over words derived
// by rotations from the random words v and w, then v, w and k.
std::array<std::uint64_t, 5> ac21_check_data(std::uint64_t v, std::uint64_t w, std::uint64_t k);

// The 0x400-byte file header for a metadata block.
std::array<std::uint8_t, kAc21FileHeaderSize> build_ac21_file_header(const Ac21Metadata& metadata, Ac21Random& rng,
                                                                     const std::array<std::uint64_t, 5>& check_data);

// The 0x80-byte prefix at offset 0.
Status write_ac21_prefix(const Ac21ContainerWriter& writer, std::ostream& out);

// Writes both maps (each twice), the file header (at 0x80 and after the last
// page) and the prefix.
Status write_ac21_file_header(Ac21ContainerWriter& writer, std::ostream& out);

}  // namespace tessark
