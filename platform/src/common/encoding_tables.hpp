#pragma once
// Mapping tables of the code-page converter (generated files) and their shapes.
#include <cstdint>

namespace platform::detail {

// Windows874 .. Koi8U in the order of platform::Encoding; bytes 0x80..0xFF,
// 0 where the byte maps to nothing.
inline constexpr int kSingleByteCount = 24;
extern const std::uint16_t kSingleByteTables[kSingleByteCount][128];

}  // namespace platform::detail
