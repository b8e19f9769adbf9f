#include "io/dwg/container/crc.hpp"

#include <algorithm>
#include <array>

namespace tessark {
namespace {

template <typename T>
constexpr std::array<T, 256> reflected_table(T polynomial) {
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T value = static_cast<T>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? static_cast<T>((value >> 1) ^ polynomial) : static_cast<T>(value >> 1);
        table[i] = value;
    }
    return table;
}

constexpr auto kCrc16Table = reflected_table<std::uint16_t>(0xA001);
constexpr auto kCrc32Table = reflected_table<std::uint32_t>(0xEDB88320u);
static_assert(kCrc16Table[1] == 0xC0C1);
static_assert(kCrc32Table[1] == 0x77073096u);

// Adler-32 can add this many bytes before its 32-bit sums might overflow.
constexpr std::size_t kAdlerBlock = 5552;
constexpr std::uint32_t kAdlerModulus = 65521;

}  // namespace

std::uint16_t crc16(std::uint16_t start, std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = start;
    for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrc16Table[(crc ^ b) & 0xFFu]);
    return crc;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = (crc >> 8) ^ kCrc32Table[(crc ^ b) & 0xFFu];
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
    std::uint32_t s1 = seed & 0xFFFFu;
    std::uint32_t s2 = seed >> 16;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t block_end = pos + std::min(kAdlerBlock, bytes.size() - pos);
        for (; pos < block_end; ++pos) {
            s1 += bytes[pos];
            s2 += s1;
        }
        s1 %= kAdlerModulus;
        s2 %= kAdlerModulus;
    }
    return (s2 << 16) | s1;
}

}  // namespace tessark
