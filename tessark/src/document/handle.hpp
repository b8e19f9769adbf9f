#pragma once
#include <cstdint>
#include <string>

namespace tessark {

// An object handle; 0 means "no object".
using Handle = std::uint64_t;

// "0x" followed by upper-case hexadecimal digits without leading zeros.
std::string hex_form(std::uint64_t value);

// Every handle of a read document lies below this: the object maps of real
// files never reach it, and readers of the written files take handles of at
// most four bytes. A map entry or stored handle at or past it is damage.
inline constexpr Handle kHandleCeiling = Handle{1} << 32;
// Every handle of a written DWG file lies below this, and a map entry at or
// past it is damage: the file reader leaves such entries out. The records
// that the read and the writes make afresh (block begin and end records,
// vertices, default records) take handles from the seed up while the seed
// lies far enough below it, and else the unused handles below the seed.
inline constexpr Handle kMapHandleLimit = kHandleCeiling - (Handle{1} << 24);

// A handle at or past the map's limit: damage, never a record of a written
// file (the file reader leaves map entries there out, so a record written
// under one would be lost on the next read).
inline constexpr bool is_damaged_handle(Handle h) { return h >= kMapHandleLimit; }

}  // namespace tessark
