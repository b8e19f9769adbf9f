#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "document/header_variables.hpp"
#include "document/version.hpp"
#include "io/dwg/sections/header_reader.hpp"

namespace tessark {

inline constexpr std::uint8_t kHeaderEndSentinel[16] = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                                       0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};

// "AcDb:Header" for the target version from the header prepared for
// writing: the variables in the format's order, one bit stream before
// AC1021, three merged streams from AC1021, inside the sentinels, size
// word(s) and CRC.
std::vector<std::uint8_t> build_header_section(DwgVersion version, const HeaderVariables& header,
                                               std::uint8_t maintenance_version, Encoding encoding);

// The frame of the header section around its variables' data.
std::vector<std::uint8_t> wrap_header_section(DwgVersion version, std::uint8_t maintenance_version,
                                              std::span<const std::uint8_t> data);

}  // namespace tessark
