#pragma once
// The input of the record-path harnesses: an objects section with its object
// map and class table, packed into one byte string so that mutations reach
// the record decoders without passing page checksums or section maps.
//
// Layout (all integers little-endian):
//   "TKRP"
//   u8  version (a DwgVersion value, 1 = AC1012 .. 8 = AC1032)
//   u8  encoding (a platform::Encoding value)
//   u16 class count, then per class:
//       i16 number, u16 item class id, u16 proxy flags, u8 flags (1 entity,
//       2 zombie), u8 length + DXF name, u8 length + class name
//   u32 entry count, then per entry: u32 handle, u32 offset
//   the objects section bytes, to the end
// Counts are bounded by the bytes that remain; a short or malformed input
// gives none.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"

namespace tessark_fuzz {

struct RecordPathInput {
    tessark::DwgVersion version = tessark::DwgVersion::AC1015;
    tessark::Encoding encoding = tessark::Encoding::Windows1252;
    std::vector<tessark::ClassRecord> classes;
    std::vector<std::pair<tessark::Handle, std::uint32_t>> entries;  // handle -> offset in `section`
    std::vector<std::uint8_t> section;
};

std::optional<RecordPathInput> parse_record_path_input(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> pack_record_path_input(const RecordPathInput& input);

}  // namespace tessark_fuzz
