#pragma once
#include <cstdint>
#include <span>

#include "classes/class_collection.hpp"
#include "document/cad_error.hpp"
#include "document/version.hpp"

namespace tessark {

inline constexpr std::uint8_t kClassesStartSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                           0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Decodes an "AcDb:Classes" section into a collection in file order.
//
// The collection holds one record per DXF name (compared with the ASCII
// letters folded). A later record with a name already read takes the earlier
// one's place with all its fields, so that a lookup by name finds the later
// record, as it would in the file's own list.
Result<ClassCollection> read_classes_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                             std::uint8_t maintenance_version, Encoding encoding);

}  // namespace tessark
