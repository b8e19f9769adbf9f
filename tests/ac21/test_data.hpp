/*
 * Builds byte buffers of an exact requested length, and the same arguments give the same bytes on
 * every run because std::mt19937 has a fixed output sequence.
 */
#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace ac21_test {

using Bytes = std::vector<std::uint8_t>;

// Bytes in which no three-byte sequence repeats: pairs (i, 0) for i < 256.
inline Bytes without_repeats(std::size_t n) {
    Bytes out;
    for (std::size_t i = 0; out.size() < n; ++i) {
        // The cast wraps at 256, so the pattern starts over after 512 bytes; larger buffers do
        // contain repeats.
        out.push_back(static_cast<std::uint8_t>(i));
        if (out.size() < n) out.push_back(0);
    }
    return out;
}

inline Bytes random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Section-like data: repeated record shapes with counters and some noise.
inline Bytes record_like(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size + 64);
    std::uint32_t handle = 0x100;
    while (out.size() < size) {
        const auto kind = static_cast<std::uint8_t>(rng() % 6);
        const std::uint8_t rec[] = {0x40, 0x00, kind, 0x13, static_cast<std::uint8_t>(handle),
                                    static_cast<std::uint8_t>(handle >> 8), 0x2A, 0x2A, 0xC0, 0x00};
        out.insert(out.end(), rec, rec + sizeof rec);
        // The payload grows with kind, from 8 bytes for 0 to 23 for 5.
        for (int k = 0; k < 8 + kind * 3; ++k)
            out.push_back(rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : 0x3F);
        ++handle;
    }
    // Cuts the last record, which overshoots by at most 32 bytes.
    out.resize(size);
    return out;
}

}  // namespace ac21_test
