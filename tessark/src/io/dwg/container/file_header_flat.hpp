#pragma once
#include <cstdint>
#include <string_view>

#include "document/cad_error.hpp"
#include "io/dwg/container/map_records.hpp"
#include "io/dwg/reader_records.hpp"

namespace tessark {

// The most locator records a flat file header is read with.
inline constexpr std::int32_t kFlatMaxLocators = 6;

// The section name of a locator number ("Unknown" beyond 5).
std::string_view flat_locator_name(std::uint8_t number);

// Reads the file header of an AC1012 to AC1015 file: the maintenance version,
// the preview address, the code page and the locator records, and from them
// where the objects section lies (it has no locator of its own). Pushes one
// Info line. A failed seek or short read is the Io error.
Status read_file_header_flat(DwgReader& reader, DwgFileHeader& header);

// Where the objects section starts, from the locators read so far.
//
// With an auxiliary-header record (number 5) the objects follow it. Without
// one the objects are taken to start at the end of the last located section
// that ends at or before the handle map (`start2`), which is where they begin
// both in this system's AC1012/AC1014 output (header, classes, objects,
// handles, ...) and in files whose sections precede the objects. When no
// section ends before the handle map, the start is the header size plus the
// sizes of the sections that usually precede the objects.
std::int64_t flat_objects_start(const DwgFileHeader& header, std::int64_t end5, std::int64_t start2);

}  // namespace tessark
