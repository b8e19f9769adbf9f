#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/handle.hpp"

namespace tessark {

// One record of the object map: its handle and where it starts.
struct ObjectMapEntry {
    Handle handle = 0;
    std::uint64_t offset = 0;
    bool operator==(const ObjectMapEntry&) const = default;
};

// The longest block the writer makes, its size field included (the CRC comes on top).
inline constexpr std::size_t kHandleMapMaxBlock = 2032;

// "AcDb:Handles": the entries sorted by handle (stable) as delta-coded blocks
// of at most 2,032 bytes, each with its big-endian size and CRC, closed by an
// empty block. `base` is added to every offset (32-bit, wrapping).
std::vector<std::uint8_t> build_handle_map_section(std::span<const ObjectMapEntry> entries, std::uint32_t base);

}  // namespace tessark
