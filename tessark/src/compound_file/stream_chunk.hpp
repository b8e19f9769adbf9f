#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tessark {

// One numbered piece (at most 4096 bytes) of a byte sequence held by a
// compound file: stream bytes, bytes around the file, raw record data.
struct StreamChunk {
    std::vector<std::uint8_t> bytes;
    std::int32_t index = 0;
    bool operator==(const StreamChunk&) const = default;
};

using ChunkList = std::vector<StreamChunk>;

inline constexpr std::size_t kStreamChunkSize = 4096;

// Cuts bytes into pieces of 4096 bytes (the last one shorter), numbered 0, 1, ...
ChunkList chunk_stream_data(std::span<const std::uint8_t> bytes);
// The pieces ordered by index and joined; the indexes need not be contiguous.
std::vector<std::uint8_t> join_stream_chunks(const ChunkList& chunks);

}  // namespace tessark
