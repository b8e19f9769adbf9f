#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// The typed value that table cells, cell contents, custom-data items and
// fields carry. The data and unit types are kept both as read and normalised
// (a single known bit, else 0), so a value is written back with its own codes.
struct CadValue {
    // Data types: single bits.
    static constexpr std::uint32_t kLong = 1, kDouble = 2, kString = 4, kDate = 8, kPoint2d = 16, kPoint3d = 32,
                                   kObjectHandle = 64, kBuffer = 128, kResultBuffer = 256, kGeneral = 512;

    std::uint32_t flags = 0;  // bit 0: no value data follows
    std::uint32_t data_type = 0;
    std::uint32_t raw_data_type = 0;
    std::int32_t data_size = 0;  // byte count of the date and point types, as read
    double number = 0.0;         // long and double types
    std::string text;            // string and general types
    std::vector<std::uint8_t> date_bytes;
    Vector3 point;                // z stays 0 for a 2-D point
    std::optional<Handle> handle;  // present once a handle value was read, also 0
    std::uint32_t unit_type = 0;
    std::uint32_t raw_unit_type = 0;
    std::string format_string;
    std::string value_string;
    bool operator==(const CadValue&) const = default;
};

// A named custom value of a table row, column or cell.
struct CustomItem {
    std::string key;
    CadValue value;
    bool operator==(const CustomItem&) const = default;
};

}  // namespace tessark
