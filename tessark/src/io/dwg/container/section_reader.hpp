#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "document/cad_error.hpp"
#include "io/dwg/container/map_records.hpp"
#include "io/dwg/reader_records.hpp"

namespace tessark {

// The bytes of one named section, whatever the file's layout: the flat
// layout's locators, the paged AC18 layout or the AC21 layout, chosen by what
// the file-header step filled in. Prints a "[perf] dwg-section" line when
// PERF is set.
Result<std::vector<std::uint8_t>> extract_section(DwgReader& reader, std::string_view name,
                                                  const DwgFileHeader& header);

// The flat branch: the section at its locator's offset and size.
Result<std::vector<std::uint8_t>> read_section_flat(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name);

// The AC21 branch: the section's pages read in batches, decoded on the pool
// and appended in order; with the failsafe flag a page that cannot be read is
// noted and replaced by zero bytes.
Result<std::vector<std::uint8_t>> read_section_ac21(DwgReader& reader, const DwgFileHeader& header,
                                                    std::string_view name);

// Writes bytes into a section buffer at `at`: a gap before them is filled
// with zero bytes, bytes already there are overwritten, the rest appended.
// The buffer grows only by what is placed.
void place_bytes(std::vector<std::uint8_t>& output, std::size_t at, std::span<const std::uint8_t> bytes);

// True when the environment variable PERF is set (to any value).
bool perf_enabled();
// Writes one timing line to standard error.
void write_perf_line(const std::string& line);

}  // namespace tessark
