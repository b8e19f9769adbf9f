#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessark {

// The number of equal bytes from a and from b, at most limit: how far a
// back-reference from b to a can reach. Compared eight at a time; the
// stretches may overlap.
inline std::size_t equal_run_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 8 <= limit; k += 8) {
            std::uint64_t u, v;
            std::memcpy(&u, a + k, 8);
            std::memcpy(&v, b + k, 8);
            if (u != v) return k + static_cast<std::size_t>(std::countr_zero(u ^ v) >> 3);
        }
    }
    while (k < limit && a[k] == b[k]) ++k;
    return k;
}

}  // namespace tessark
