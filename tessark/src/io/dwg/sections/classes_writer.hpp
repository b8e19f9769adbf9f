#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/version.hpp"
#include "io/dwg/sections/classes_reader.hpp"

namespace tessark {

inline constexpr std::uint8_t kClassesEndSentinel[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                                        0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};

// Frames a section's data: start sentinel, size word(s), data, CRC-16 over
// the size words and data, end sentinel, and eight zero bytes from AC1018.
std::vector<std::uint8_t> wrap_sized_section(const std::uint8_t (&start_sentinel)[16],
                                             const std::uint8_t (&end_sentinel)[16], DwgVersion version,
                                             std::uint8_t maintenance_version, std::span<const std::uint8_t> data);

// "AcDb:Classes" of the classes in collection order.
std::vector<std::uint8_t> build_classes_section(DwgVersion version, const ClassCollection& classes,
                                                std::uint8_t maintenance_version, Encoding encoding);

// The frame of the classes section around its class data.
std::vector<std::uint8_t> wrap_classes_section(DwgVersion version, std::uint8_t maintenance_version,
                                               std::span<const std::uint8_t> class_data);

}  // namespace tessark
