#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tessark {

// One piece of opaque binary data: at most 127 bytes with its place in bits.
struct BinaryChunk {
    std::vector<std::uint8_t> bytes;
    std::uint32_t index = 0;      // position in the sequence, from 0
    std::uint32_t start_bit = 0;  // offset of the first bit in the whole data
    std::uint32_t bit_count = 0;  // meaningful bits of this chunk
    bool operator==(const BinaryChunk&) const = default;
};

// Binary data kept without being understood (proxy data, unread record
// rests), cut into chunks of at most 127 bytes.
struct BinaryChunks {
    static constexpr std::size_t kChunkBytes = 127;
    std::vector<BinaryChunk> chunks;
    std::uint32_t total_bits = 0;
    bool bit_granular = false;  // length counted in bits (taken from a bit stream)
    bool operator==(const BinaryChunks&) const = default;
};

BinaryChunks split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits, bool bit_granular);
std::vector<std::uint8_t> join_binary_chunks(const BinaryChunks& data);

}  // namespace tessark
