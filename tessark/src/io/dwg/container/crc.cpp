#include "io/dwg/container/crc.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "io/byte_io.hpp"

namespace tessark {
namespace {

// Slice tables of a reflected CRC: row 0 is the byte-at-a-time table, row k
// the effect of a byte followed by k zero bytes. With them the register
// takes eight bytes per step, one lookup per byte and no carried dependency
// between the lookups.
template <typename T>
constexpr std::array<std::array<T, 256>, 8> reflected_slices(T polynomial) {
    std::array<std::array<T, 256>, 8> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T value = static_cast<T>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? static_cast<T>((value >> 1) ^ polynomial) : static_cast<T>(value >> 1);
        table[0][i] = value;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            const T prev = table[k - 1][i];
            table[k][i] = static_cast<T>((prev >> 8) ^ table[0][prev & 0xFFu]);
        }
    return table;
}

constexpr auto kCrc16Slices = reflected_slices<std::uint16_t>(0xA001);
constexpr auto kCrc32Slices = reflected_slices<std::uint32_t>(0xEDB88320u);
static_assert(kCrc16Slices[0][1] == 0xC0C1);
static_assert(kCrc32Slices[0][1] == 0x77073096u);

// Adler-32 can add this many bytes before its 32-bit sums might overflow
// (a multiple of 8, so that blocks end on whole groups).
constexpr std::size_t kAdlerBlock = 5552;
constexpr std::uint32_t kAdlerModulus = 65521;
static_assert(kAdlerBlock % 8 == 0);

}  // namespace

std::uint16_t crc16(std::uint16_t start, std::span<const std::uint8_t> bytes) {
    const auto& t = kCrc16Slices;
    std::uint16_t crc = start;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        crc = static_cast<std::uint16_t>(t[7][(p[0] ^ crc) & 0xFFu] ^ t[6][p[1] ^ (crc >> 8)] ^ t[5][p[2]] ^
                                         t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    for (; n > 0; --n, ++p) crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ *p) & 0xFFu]);
    return crc;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    const auto& t = kCrc32Slices;
    std::uint32_t crc = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = load_u32_le(p) ^ crc;
        const std::uint32_t hi = load_u32_le(p + 4);
        crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFFu];
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t page_checksum_grouped(std::uint32_t seed, std::span<const std::uint8_t> bytes,
                                    const std::array<std::uint8_t, 8>& weights) {
    std::uint32_t s1 = seed & 0xFFFFu;
    std::uint32_t s2 = seed >> 16;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n >= 8) {
        const std::size_t block = std::min(kAdlerBlock, n - n % 8);
        const std::uint8_t* const end = p + block;
        // Per group s1 gains the bytes' sum and s2 eight times the old s1
        // plus each byte times the number of sums it enters; at the end of
        // each group both hold what the byte-wise loop would hold there, so
        // the bound of the block holds as well.
        for (; p != end; p += 8) {
            std::uint32_t sum = 0, weighted = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                sum += p[k];
                weighted += static_cast<std::uint32_t>(weights[k]) * p[k];
            }
            s2 += 8 * s1 + weighted;
            s1 += sum;
        }
        n -= block;
        s1 %= kAdlerModulus;
        s2 %= kAdlerModulus;
    }
    if (n > 0) {
        for (; n > 0; --n, ++p) {
            s1 += *p;
            s2 += s1;
        }
        s1 %= kAdlerModulus;
        s2 %= kAdlerModulus;
    }
    return (s2 << 16) | s1;
}

std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kInOrder = {8, 7, 6, 5, 4, 3, 2, 1};
    return page_checksum_grouped(seed, bytes, kInOrder);
}

}  // namespace tessark
