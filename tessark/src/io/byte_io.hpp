/*
 * Converts integers and doubles to and from little-endian bytes with shifts, so the result does
 * not depend on the host's byte order. The `put_` functions grow a vector, while the `set_`
 * functions overwrite bytes that must already exist. Doubles travel as their 64-bit pattern
 * through the integer forms.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// Little-endian reads and writes shared by the DWG containers and sections,
// the compound-file, VBA and property-set code. Reads are unchecked: callers
// test the range first.
namespace tessark::le {

inline std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened to unsigned before the shift. Left as a promoted int, a top byte of
    // 0x80 or more would reach the sign bit, and widening that to 64 bits in `u64` would fill the
    // upper half with ones.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}
inline double f64(std::span<const std::uint8_t> b, std::size_t at) {
    const std::uint64_t bits = u64(b, at);
    double d;
    // Copying the bits keeps negative zero and NaN payloads, and avoids the aliasing violation of
    // a pointer cast.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// True when `len` bytes from `at` lie inside a buffer of `size` bytes.
inline bool fits(std::size_t size, std::uint64_t at, std::uint64_t len) {
    // Comparing against `size - at` avoids the sum `at + len`, which could wrap; the first test
    // keeps the subtraction from going below zero. With size 10 and at 8, a len of 2 fits and 3
    // does not.
    return at <= size && len <= size - at;
}

inline void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put_f64(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put_u64(out, bits);
}
inline void set_u16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void set_u32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void set_u64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Alignment counts from `base`, not from the start of the vector: size 10, base 4 and align 4 add
// two zeros. `align` must not be zero and `base` must not exceed the size.
inline void pad_to(std::vector<std::uint8_t>& out, std::size_t base, std::size_t align) {
    while ((out.size() - base) % align != 0) out.push_back(0);
}

}  // namespace tessark::le

namespace tessark {

// Pointer forms of the same loads and stores; the caller checks the bounds.
inline std::uint32_t load_u32_le(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Works byte by byte, so `p` needs no alignment.
inline std::uint64_t load_u64_le(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(load_u32_le(p)) | (static_cast<std::uint64_t>(load_u32_le(p + 4)) << 32);
}
inline void store_u32_le(std::uint8_t* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline void store_u64_le(std::uint8_t* p, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace tessark
