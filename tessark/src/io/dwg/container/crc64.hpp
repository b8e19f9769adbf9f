#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "document/cad_error.hpp"

namespace tessark {

// The two CRC-64 tables of the AC1021 layout: MSB first for the ECMA-182
// polynomial 0x42F0E1EBA9EA3693, and LSB first for the reflected Jones
// polynomial 0x95AC9329AC4BC9B5.
extern const std::array<std::uint64_t, 256> kCrc64NormalTable;
extern const std::array<std::uint64_t, 256> kCrc64MirroredTable;

// The bare register loops over bytes in their given order, without seeds,
// complements or reordering.
std::uint64_t crc64_normal_update(std::uint64_t reg, std::span<const std::uint8_t> bytes);
std::uint64_t crc64_mirrored_update(std::uint64_t reg, std::span<const std::uint8_t> bytes);

// The byte order that every CRC-64 and the page checksum read: complete
// 8-byte groups b0..b7 become b6 b7 b4 b5 b2 b3 b0 b1; a final group of 4 to
// 7 bytes begins b2 b3 b0 b1, one of 1 to 3 bytes stays as it is.
std::vector<std::uint8_t> reorder_for_crc64(std::span<const std::uint8_t> bytes);

// The register starts as the complement of the seed; the normal CRC returns
// the complemented register, the mirrored one the register itself. Both read
// the reordered bytes.
std::uint64_t crc64_normal(std::uint64_t seed, std::span<const std::uint8_t> bytes);
std::uint64_t crc64_mirrored(std::uint64_t seed, std::span<const std::uint8_t> bytes);

// Seeds derived from a length with the generator x -> 214013 x + 2531011.
std::uint64_t crc_seed_for_length(std::uint64_t length);
std::uint64_t metadata_crc_seed(std::uint64_t length);

// The CRC of a 0x110-byte header metadata block with its last field (the
// stored CRC) counted as zero. A shorter buffer is an internal error.
Result<std::uint64_t> crc64_metadata(std::span<const std::uint8_t> metadata);

// The 32-bit checksum of an AC1021 data page over its reordered bytes,
// seeded from the page length; stored zero-extended to 64 bits.
std::uint32_t page_checksum_ac21(std::span<const std::uint8_t> page);

}  // namespace tessark
