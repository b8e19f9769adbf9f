/*
 * Cuts a byte sequence into numbered chunks that know their bit position, and puts such chunks
 * together again by index and position.
 */
#include "entities/binary_chunks.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessark {

// For 300 bytes and 2400 bits the chunks hold 127, 127 and 46 bytes, start at bits 0, 1016 and
// 2032 and count 1016, 1016 and 368 bits.
BinaryChunks split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits, bool bit_granular) {
    BinaryChunks out;
    out.total_bits = total_bits;
    out.bit_granular = bit_granular;
    out.chunks.reserve((bytes.size() + BinaryChunks::kChunkBytes - 1) / BinaryChunks::kChunkBytes);
    std::uint32_t start = 0;
    std::uint32_t index = 0;
    for (std::size_t pos = 0; pos < bytes.size(); pos += BinaryChunks::kChunkBytes) {
        const std::size_t n = std::min(BinaryChunks::kChunkBytes, bytes.size() - pos);
        BinaryChunk c;
        c.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
        c.index = index++;
        c.start_bit = start;
        // Once total_bits is used up, further chunks keep their bytes but count 0 bits; the test
        // keeps the unsigned subtraction from wrapping.
        const std::uint32_t left = total_bits > start ? total_bits - start : 0;
        c.bit_count = std::min(static_cast<std::uint32_t>(n * 8), left);
        // The running position saturates instead of wrapping.
        const std::uint64_t next = static_cast<std::uint64_t>(start) + c.bit_count;
        start = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, std::numeric_limits<std::uint32_t>::max()));
        out.chunks.push_back(std::move(c));
    }
    return out;
}

std::vector<std::uint8_t> join_binary_chunks(const BinaryChunks& data) {
    std::vector<const BinaryChunk*> order;
    order.reserve(data.chunks.size());
    for (const auto& c : data.chunks) order.push_back(&c);
    // Chunks with equal indexes stay in stored order, so where they overlap the later one
    // overwrites the earlier.
    std::stable_sort(order.begin(), order.end(),
                     [](const BinaryChunk* a, const BinaryChunk* b) { return a->index < b->index; });

    std::vector<std::uint8_t> out((static_cast<std::size_t>(data.total_bits) + 7) / 8, 0);
    for (const BinaryChunk* c : order) {
        const std::size_t p = c->start_bit / 8;
        if (p >= out.size()) continue;
        // The copy is bounded by the chunk's bytes, its bit count and the room left; places no
        // chunk covers stay zero.
        const std::size_t n =
            std::min({c->bytes.size(), (static_cast<std::size_t>(c->bit_count) + 7) / 8, out.size() - p});
        if (n > 0) std::memcpy(out.data() + p, c->bytes.data(), n);
    }
    const unsigned rest = data.total_bits % 8;
    // Bits count from the high end of a byte: with 13 bits in total, 5 remain and the mask is
    // 0xF8.
    if (rest != 0 && !out.empty()) out.back() &= static_cast<std::uint8_t>(0xFFu << (8 - rest));
    return out;
}

}  // namespace tessark
