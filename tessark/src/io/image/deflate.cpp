#include "io/image/deflate.hpp"

#include <array>

#include "io/dwg/container/crc.hpp"

namespace tessark {
namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kHashBits = 15;
constexpr int kMaxChain = 96;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                     33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first, as deflate packs them.
struct BitWriter {
    std::vector<std::uint8_t>& out;
    std::uint32_t acc = 0;
    int count = 0;
    void put(std::uint32_t value, int bits) {
        acc |= value << count;
        count += bits;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            count -= 8;
        }
    }
    // Huffman codes are defined most significant bit first.
    void put_code(std::uint32_t code, int bits) {
        std::uint32_t reversed = 0;
        for (int k = 0; k < bits; ++k) reversed |= ((code >> k) & 1u) << (bits - 1 - k);
        put(reversed, bits);
    }
    void flush() {
        if (count > 0) out.push_back(static_cast<std::uint8_t>(acc));
        acc = 0;
        count = 0;
    }
};

void put_literal_or_length(BitWriter& w, unsigned symbol) {
    if (symbol < 144) w.put_code(0x30 + symbol, 8);
    else if (symbol < 256) w.put_code(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.put_code(symbol - 256, 7);
    else w.put_code(0xC0 + symbol - 280, 8);
}

void put_match(BitWriter& w, std::size_t length, std::size_t distance) {
    std::size_t l = kLengthBase.size() - 1;
    while (kLengthBase[l] > length) --l;
    put_literal_or_length(w, static_cast<unsigned>(257 + l));
    if (kLengthExtra[l] != 0) w.put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    std::size_t d = kDistBase.size() - 1;
    while (kDistBase[d] > distance) --d;
    w.put_code(static_cast<std::uint32_t>(d), 5);
    if (kDistExtra[d] != 0) w.put(static_cast<std::uint32_t>(distance - kDistBase[d]), kDistExtra[d]);
}

std::size_t hash_at(std::span<const std::uint8_t> b, std::size_t i) {
    const std::uint32_t v = (std::uint32_t{b[i]} << 16) | (std::uint32_t{b[i + 1]} << 8) | b[i + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<std::uint8_t> zlib_compress(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window, check bits
    BitWriter w{out};
    w.put(1, 1);  // the final block
    w.put(1, 2);  // fixed Huffman codes
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> head(std::size_t{1} << kHashBits, kNone);
    std::vector<std::size_t> prev(kWindow, kNone);
    const std::size_t n = bytes.size();
    auto insert = [&](std::size_t i) {
        if (i + kMinMatch > n) return;
        const std::size_t h = hash_at(bytes, i);
        prev[i % kWindow] = head[h];
        head[h] = i;
    };
    std::size_t i = 0;
    while (i < n) {
        std::size_t best = 0;
        std::size_t best_distance = 0;
        if (i + kMinMatch <= n) {
            const std::size_t limit = std::min(kMaxMatch, n - i);
            std::size_t candidate = head[hash_at(bytes, i)];
            for (int chain = 0; chain < kMaxChain && candidate != kNone && i - candidate <= kWindow; ++chain) {
                std::size_t len = 0;
                while (len < limit && bytes[candidate + len] == bytes[i + len]) ++len;
                if (len > best) {
                    best = len;
                    best_distance = i - candidate;
                    if (len == limit) break;
                }
                const std::size_t next = prev[candidate % kWindow];
                // Older positions only: a slot overwritten by a newer one ends the chain.
                if (next == kNone || next >= candidate) break;
                candidate = next;
            }
        }
        if (best >= kMinMatch) {
            put_match(w, best, best_distance);
            for (std::size_t k = 0; k < best; ++k) insert(i + k);
            i += best;
        } else {
            put_literal_or_length(w, bytes[i]);
            insert(i);
            ++i;
        }
    }
    put_literal_or_length(w, 256);
    w.flush();
    const std::uint32_t adler = page_checksum(1, bytes);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

}  // namespace tessark
