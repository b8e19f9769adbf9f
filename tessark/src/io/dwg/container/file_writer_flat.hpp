#pragma once
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "document/cad_error.hpp"
#include "document/version.hpp"

namespace tessark {

inline constexpr std::uint8_t kFlatFileHeaderEndSentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                               0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};

// One section of the flat layout in its file order.
struct FlatSection {
    std::string name;
    std::uint64_t seeker = 0;
    std::uint64_t size = 0;
    bool has_locator = false;
    std::uint8_t locator_number = 0;
    std::vector<std::uint8_t> data;
};

// The sections of the version's flat layout in file order, without data.
std::vector<FlatSection> flat_section_table(DwgVersion version);

// The file-header length of the flat layout: 97 bytes for AC1015 (six
// locators), 88 for AC1012 and AC1014 (five).
std::uint64_t flat_header_size(DwgVersion version);

// The file header over the sections' seekers and sizes (already set).
std::vector<std::uint8_t> build_flat_file_header(DwgVersion version, std::uint8_t maintenance_version,
                                                 std::uint16_t code_page, std::span<const FlatSection> sections);

}  // namespace tessark
