#pragma once
// Mapping tables of the code-page converter (generated files) and their shapes.
#include <cstdint>

namespace platform::detail {

// Windows874 .. Ibm869 in the order of platform::Encoding; bytes 0x80..0xFF,
// 0 where the byte maps to nothing.
inline constexpr int kSingleByteCount = 34;
extern const std::uint16_t kSingleByteTables[kSingleByteCount][128];

// The WHATWG indexes of the multi-byte encodings: pointer -> code point,
// 0 where the pointer maps to nothing.
extern const std::uint16_t kJis0208[11280];   // Shift_JIS, 188 trail bytes per lead
extern const std::uint16_t kEucKr[23940];     // EUC-KR, 190 per lead
extern const std::uint16_t kGb18030[23940];   // GBK two-byte codes, 190 per lead
extern const std::uint32_t kBig5[19782];      // Big5 (HKSCS included), 157 per lead
// Four-byte GB18030 pointers: (first pointer, first code point) of each run.
extern const std::uint32_t kGb18030Ranges[207][2];

}  // namespace platform::detail
