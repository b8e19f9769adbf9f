#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessark::acis_bytes {

// A little-endian value read from `p` without an aligned access.
template <typename T>
T load_le(const std::uint8_t* p) {
    std::array<std::uint8_t, sizeof(T)> b{};
    std::memcpy(b.data(), p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b.begin(), b.end());
    T value;
    std::memcpy(&value, b.data(), sizeof(T));
    return value;
}

// Appends a value in little-endian order.
template <typename T>
void store_le(std::vector<std::uint8_t>& out, T value) {
    std::array<std::uint8_t, sizeof(T)> b{};
    std::memcpy(b.data(), &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b.begin(), b.end());
    out.insert(out.end(), b.begin(), b.end());
}

}  // namespace tessark::acis_bytes
