#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace tessark {

// The start value of every 16-bit CRC that the DWG writers store.
inline constexpr std::uint16_t kCrc16Seed = 0xC0C1;

// The 16-bit CRC of the DWG format: the CRC-16/ARC computation (reflected
// polynomial 0xA001) started from `start`, without a final XOR.
std::uint16_t crc16(std::uint16_t start, std::span<const std::uint8_t> bytes);

// The standard CRC-32 (reflected polynomial 0xEDB88320), as in zlib.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// The 32-bit checksum of AC18 pages: the Adler-32 sums with the caller's seed
// in place of 1. A checksum over two runs equals the checksum of the second
// run seeded with that of the first.
std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes);

// page_checksum over the bytes with every complete 8-byte group read in
// another order: weights[k] is 8 minus the place (0 to 7) at which byte k of
// the group is read. The bytes after the last complete group are read in
// their order.
std::uint32_t page_checksum_grouped(std::uint32_t seed, std::span<const std::uint8_t> bytes,
                                    const std::array<std::uint8_t, 8>& weights);

}  // namespace tessark
