#pragma once
#include <cstdint>
#include <span>

#include "document/document.hpp"

namespace tessark {

// The object map: record handle -> offset of the record in the objects section.
using ObjectHandleMap = HandleTable<std::int64_t>;

// Decodes an "AcDb:Handles" section. Never fails: a block whose size is 2 or
// less or above 2048 ends the map, a cut entry gives what its bytes hold.
// When `crc_failures` is given it receives the number of blocks whose stored
// CRC (big-endian, seed 0xC0C1, over the size and the entries) differs from
// their bytes' or that the section cuts off before their CRC.
ObjectHandleMap read_handle_map(std::span<const std::uint8_t> bytes, std::size_t* crc_failures = nullptr);

}  // namespace tessark
