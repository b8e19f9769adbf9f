#pragma once
#include <cstdint>
#include <span>

#include "document/cad_error.hpp"
#include "document/header_variables.hpp"
#include "document/version.hpp"

namespace tessark {

inline constexpr std::uint8_t kHeaderStartSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                          0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// True when the version's header and classes sections carry a second size
// word (AC1032, and AC1024 or AC1027 with a maintenance version above 3).
bool has_high_size_word(DwgVersion version, std::uint8_t maintenance_version);

// Checks the frame after the data of a sized section (header or classes):
// the CRC-16 (seed 0xC0C1, over the size words and the data, little-endian)
// and the end sentinel. Fails with ChecksumMismatch or InvalidSentinel; the
// data itself is read whatever this says.
Status check_sized_section_frame(std::span<const std::uint8_t> bytes, DwgVersion version,
                                 std::uint8_t maintenance_version, std::span<const std::uint8_t, 16> end_sentinel);

// Decodes an "AcDb:Header" section into a whole new record: the defaults with
// every variable that the section carries for the version overwritten.
Result<HeaderVariables> read_header_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                            std::uint8_t maintenance_version, Encoding encoding);

}  // namespace tessark
