/*
 * Cuts byte sequences into numbered chunks and joins them by number, so that joining gives back
 * the bytes that were cut.
 */
#include "compound_file/stream_chunk.hpp"

#include <algorithm>

namespace tessark {

ChunkList chunk_stream_data(std::span<const std::uint8_t> bytes) {
    ChunkList chunks;
    chunks.reserve((bytes.size() + kStreamChunkSize - 1) / kStreamChunkSize);
    std::int32_t index = 0;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kStreamChunkSize, ++index) {
        // 10000 bytes give chunks of 4096, 4096 and 1808 bytes; empty input gives no chunks.
        const std::size_t len = std::min(kStreamChunkSize, bytes.size() - pos);
        chunks.push_back(StreamChunk{{bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(pos + len)},
                                     index});
    }
    return chunks;
}

std::vector<std::uint8_t> join_stream_chunks(const ChunkList& chunks) {
    // Sorting pointers leaves the caller's list untouched and moves no chunk bytes.
    std::vector<const StreamChunk*> order;
    order.reserve(chunks.size());
    std::size_t total = 0;
    for (const auto& c : chunks) {
        order.push_back(&c);
        total += c.bytes.size();
    }
    // Chunks that share an index keep their order in the list, so the result stays deterministic.
    std::stable_sort(order.begin(), order.end(),
                     [](const StreamChunk* a, const StreamChunk* b) { return a->index < b->index; });
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (const auto* c : order) out.insert(out.end(), c->bytes.begin(), c->bytes.end());
    return out;
}

}  // namespace tessark
