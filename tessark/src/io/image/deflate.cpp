/*
 * Turns bytes into a zlib stream holding one deflate block. A greedy search over hash chains cuts
 * the input into literals and back references. These tokens are counted to build a pair of Huffman
 * codes, whose lengths are themselves packed into a block header. The size in bits with these
 * codes is weighed against that with the fixed ones, so the functions that count bits and those
 * that write them must agree field by field. One bit writer appends the block, and a checksum of
 * the uncompressed bytes closes the stream.
 */
#include "io/image/deflate.hpp"

#include <algorithm>
#include <array>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/match_length.hpp"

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
struct DeflateBitWriter {
    std::vector<std::uint8_t>& out;
    std::uint32_t acc = 0;
    int count = 0;
    // At most 7 bits wait in `acc` between calls, so up to 25 more fit. The value must have no
    // bits set above `bits`, or they would spill into the next field.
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
        // The first bit of the code has to leave first, while `put` sends the lowest bit first, so
        // the order is turned round: the 3-bit code 110 goes to `put` as 011.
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

// One LZ77 step: a literal byte (distance 0) or a match.
struct Token {
    std::uint16_t value;
    std::uint16_t distance;
};

// Finds the last slot whose base does not exceed the length; callers take the extra bits from
// `slot`. The length must be at least 3, or the search would run below slot 0. Length 20 stops at
// slot 12 (base 19): symbol 269, with 1 left for its two extra bits.
unsigned length_symbol(std::size_t length, std::size_t& slot) {
    slot = kLengthBase.size() - 1;
    while (kLengthBase[slot] > length) --slot;
    return static_cast<unsigned>(257 + slot);
}

// Distance 100 gives 13, whose base is 97; the 3 left over goes out in 5 extra bits. Distance 0
// marks a literal and must not come here, since no base is that small.
unsigned distance_symbol(std::size_t distance) {
    std::size_t d = kDistBase.size() - 1;
    while (kDistBase[d] > distance) --d;
    return static_cast<unsigned>(d);
}

// Reads three bytes, so i + 3 must not pass the end. The top 15 bits of the wrapped product are a
// valid index into `head`. Different triples can share a hash, so candidates still have to be
// compared.
std::size_t hash_at(std::span<const std::uint8_t> b, std::size_t i) {
    const std::uint32_t v = (std::uint32_t{b[i]} << 16) | (std::uint32_t{b[i + 1]} << 8) | b[i + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Greedy: the longest match found at a position is taken at once. Ten equal bytes become one
// literal and a match of length 9 at distance 1, which overlaps the bytes it produces.
std::vector<Token> find_matches(std::span<const std::uint8_t> bytes) {
    std::vector<Token> tokens;
    constexpr std::size_t kNone = SIZE_MAX;
    // The chain tables stay with the thread from image to image: refilled,
    // not allocated again.
    thread_local std::vector<std::size_t> head, prev;
    head.assign(std::size_t{1} << kHashBits, kNone);
    prev.assign(kWindow, kNone);
    const std::size_t n = bytes.size();
    auto insert = [&](std::size_t i) {
        if (i + kMinMatch > n) return;
        const std::size_t h = hash_at(bytes, i);
        // `head` holds the newest position for each hash and `prev`, a ring of one window, the
        // position before it with the same hash. The old head must be saved before it is replaced,
        // or the chain is lost.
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
                const std::size_t len = equal_run_length(bytes.data() + candidate, bytes.data() + i, limit);
                // The chain runs from near to far, so asking for strictly more keeps the nearest
                // of equally long matches, whose distance never needs more extra bits.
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
            tokens.push_back({static_cast<std::uint16_t>(best), static_cast<std::uint16_t>(best_distance)});
            // Positions inside the match are entered too, so that later matches can start there.
            for (std::size_t k = 0; k < best; ++k) insert(i + k);
            i += best;
        } else {
            tokens.push_back({bytes[i], 0});
            insert(i);
            ++i;
        }
    }
    return tokens;
}

// Code lengths of at most `limit` bits for the frequencies, by Huffman's
// construction (ties broken by symbol, so the result is fixed); while the
// longest code is too long the frequencies are halved and the codes built
// again. Every used symbol gets a code, and at least two symbols do.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> freq, int limit) {
    std::size_t used = 0;
    for (auto f : freq) used += f != 0;
    for (std::size_t k = 0; used < 2 && k < freq.size(); ++k)
        if (freq[k] == 0) {
            // A lone leaf would be the root at depth 0, and length 0 means unused. With no matches
            // at all, the distance counts are all zero and symbols 0 and 1 get one bit each.
            freq[k] = 1;
            ++used;
        }
    for (;;) {
        // Nodes: leaves first, then inner nodes; parent links give the depths.
        struct Node {
            std::uint64_t weight;
            // Also the node's index in `parent`, so no two nodes compare equal in the heap.
            std::size_t order;
        };
        std::vector<std::size_t> parent;
        std::vector<Node> queue;
        std::vector<std::size_t> leaf_node(freq.size(), SIZE_MAX);
        for (std::size_t s = 0; s < freq.size(); ++s)
            if (freq[s] != 0) {
                leaf_node[s] = parent.size();
                queue.push_back({freq[s], parent.size()});
                parent.push_back(SIZE_MAX);
            }
        auto heavier = [](const Node& a, const Node& b) {
            return a.weight != b.weight ? a.weight > b.weight : a.order > b.order;
        };
        std::make_heap(queue.begin(), queue.end(), heavier);
        while (queue.size() > 1) {
            std::pop_heap(queue.begin(), queue.end(), heavier);
            const Node a = queue.back();
            queue.pop_back();
            std::pop_heap(queue.begin(), queue.end(), heavier);
            const Node b = queue.back();
            queue.pop_back();
            const std::size_t inner = parent.size();
            parent.push_back(SIZE_MAX);
            parent[a.order] = inner;
            parent[b.order] = inner;
            queue.push_back({a.weight + b.weight, inner});
            std::push_heap(queue.begin(), queue.end(), heavier);
        }
        std::vector<std::uint8_t> lengths(freq.size(), 0);
        int longest = 0;
        for (std::size_t s = 0; s < freq.size(); ++s) {
            if (leaf_node[s] == SIZE_MAX) continue;
            int depth = 0;
            // Only the root still has no parent, so the number of steps up to it is the code
            // length.
            for (std::size_t at = leaf_node[s]; parent[at] != SIZE_MAX; at = parent[at]) ++depth;
            lengths[s] = static_cast<std::uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= limit) return lengths;
        // Halving rounds up, so a count of 1 stays 1 and no used symbol loses its code. The counts
        // draw closer together with each pass, which flattens the tree until the limit holds.
        for (auto& f : freq)
            if (f != 0) f = (f + 1) / 2;
    }
}

// The canonical codes of the lengths.
std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
    std::array<std::uint16_t, 16> count{};
    for (auto l : lengths) ++count[l];
    count[0] = 0;
    std::array<std::uint16_t, 16> next{};
    std::uint16_t code = 0;
    for (int l = 1; l < 16; ++l) {
        // The first code of each length follows the last of the length before, with a zero bit
        // added. Lengths 2, 1, 3, 3 give first codes 0, 2 and 6 for one, two and three bits, and
        // so the codes 10, 0, 110 and 111.
        code = static_cast<std::uint16_t>((code + count[l - 1]) << 1);
        next[l] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

struct Codes {
    std::vector<std::uint8_t> lit_lengths, dist_lengths;
    std::vector<std::uint16_t> lit, dist;
};

Codes fixed_codes() {
    Codes c;
    // Symbols 286 and 287 never occur in tokens but must be counted: without them the 9-bit codes
    // would start at 396 instead of 400, and a decoder would misread them.
    c.lit_lengths.resize(288);
    for (std::size_t s = 0; s < 288; ++s) c.lit_lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    c.dist_lengths.assign(30, 5);
    c.lit = canonical_codes(c.lit_lengths);
    c.dist = canonical_codes(c.dist_lengths);
    return c;
}

// The bits the tokens take with the codes, extra bits included.
std::uint64_t token_bits(const std::vector<Token>& tokens, const Codes& c) {
    std::uint64_t total = c.lit_lengths[256];
    for (const Token& t : tokens) {
        if (t.distance == 0) {
            total += c.lit_lengths[t.value];
            continue;
        }
        std::size_t slot = 0;
        total += c.lit_lengths[length_symbol(t.value, slot)] + kLengthExtra[slot];
        const unsigned d = distance_symbol(t.distance);
        total += c.dist_lengths[d] + kDistExtra[d];
    }
    return total;
}

// A match is written as length code, length extra bits, distance code, distance extra bits; a
// decoder relies on that order, and `token_bits` counts the same four parts.
void put_tokens(DeflateBitWriter& w, const std::vector<Token>& tokens, const Codes& c) {
    for (const Token& t : tokens) {
        if (t.distance == 0) {
            w.put_code(c.lit[t.value], c.lit_lengths[t.value]);
            continue;
        }
        std::size_t slot = 0;
        const unsigned symbol = length_symbol(t.value, slot);
        w.put_code(c.lit[symbol], c.lit_lengths[symbol]);
        if (kLengthExtra[slot] != 0) w.put(t.value - kLengthBase[slot], kLengthExtra[slot]);
        const unsigned d = distance_symbol(t.distance);
        w.put_code(c.dist[d], c.dist_lengths[d]);
        if (kDistExtra[d] != 0) w.put(t.distance - kDistBase[d], kDistExtra[d]);
    }
    w.put_code(c.lit[256], c.lit_lengths[256]);
}

// The header of a block with its own codes: the code lengths, run-length
// coded (16 repeats the last length, 17 and 18 give runs of zeros) with a
// code of their own.
struct DynamicHeader {
    std::size_t hlit = 0, hdist = 0, hclen = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> runs;  // symbol, extra value
    std::vector<std::uint8_t> cl_lengths;
    std::vector<std::uint16_t> cl_codes;
    std::uint64_t bits = 0;
};

constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

DynamicHeader dynamic_header(const Codes& c) {
    DynamicHeader h;
    h.hlit = 286;
    while (h.hlit > 257 && c.lit_lengths[h.hlit - 1] == 0) --h.hlit;
    h.hdist = 30;
    while (h.hdist > 1 && c.dist_lengths[h.hdist - 1] == 0) --h.hdist;
    // Both lists are joined so that a run can cross from the literal lengths into the distance
    // lengths.
    std::vector<std::uint8_t> all(c.lit_lengths.begin(), c.lit_lengths.begin() + static_cast<std::ptrdiff_t>(h.hlit));
    all.insert(all.end(), c.dist_lengths.begin(), c.dist_lengths.begin() + static_cast<std::ptrdiff_t>(h.hdist));
    for (std::size_t i = 0; i < all.size();) {
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i]) ++run;
        if (all[i] == 0 && run >= 11) {
            run = std::min<std::size_t>(run, 138);
            h.runs.push_back({18, static_cast<std::uint8_t>(run - 11)});
        } else if (all[i] == 0 && run >= 3) {
            h.runs.push_back({17, static_cast<std::uint8_t>(run - 3)});
        } else if (all[i] != 0 && run >= 4) {
            // The length is written once and then repeated 3 to 6 times, so a run of 7 gives
            // symbol 16 with extra value 3. Runs shorter than 4 go out one by one.
            run = std::min<std::size_t>(run, 7);
            h.runs.push_back({all[i], 0});
            h.runs.push_back({16, static_cast<std::uint8_t>(run - 4)});
        } else {
            run = 1;
            h.runs.push_back({all[i], 0});
        }
        i += run;
    }
    std::vector<std::uint32_t> freq(19, 0);
    for (const auto& [symbol, extra] : h.runs) ++freq[symbol];
    // Each of these lengths is stored in 3 bits, hence the limit of 7.
    h.cl_lengths = code_lengths(freq, 7);
    h.cl_codes = canonical_codes(h.cl_lengths);
    h.hclen = 19;
    while (h.hclen > 4 && h.cl_lengths[kCodeLengthOrder[h.hclen - 1]] == 0) --h.hclen;
    // The three bits for the final flag and the block type are left out, since both kinds of block
    // pay them.
    h.bits = 5 + 5 + 4 + 3 * h.hclen;
    for (const auto& [symbol, extra] : h.runs)
        h.bits += h.cl_lengths[symbol] + (symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0);
    return h;
}

void put_dynamic_header(DeflateBitWriter& w, const DynamicHeader& h) {
    w.put(static_cast<std::uint32_t>(h.hlit - 257), 5);
    w.put(static_cast<std::uint32_t>(h.hdist - 1), 5);
    w.put(static_cast<std::uint32_t>(h.hclen - 4), 4);
    for (std::size_t k = 0; k < h.hclen; ++k) w.put(h.cl_lengths[kCodeLengthOrder[k]], 3);
    for (const auto& [symbol, extra] : h.runs) {
        w.put_code(h.cl_codes[symbol], h.cl_lengths[symbol]);
        if (symbol == 16) w.put(extra, 2);
        else if (symbol == 17) w.put(extra, 3);
        else if (symbol == 18) w.put(extra, 7);
    }
}

}  // namespace

// For empty input only the end-of-block code is written: 3 header bits and 7 code bits fill two
// bytes, 8 in all with the zlib header and checksum.
std::vector<std::uint8_t> zlib_compress(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window, check bits
    const std::vector<Token> tokens = find_matches(bytes);

    std::vector<std::uint32_t> lit_freq(286, 0), dist_freq(30, 0);
    lit_freq[256] = 1;
    for (const Token& t : tokens) {
        if (t.distance == 0) {
            ++lit_freq[t.value];
            continue;
        }
        std::size_t slot = 0;
        ++lit_freq[length_symbol(t.value, slot)];
        ++dist_freq[distance_symbol(t.distance)];
    }
    Codes own;
    own.lit_lengths = code_lengths(lit_freq, 15);
    own.dist_lengths = code_lengths(dist_freq, 15);
    own.lit = canonical_codes(own.lit_lengths);
    own.dist = canonical_codes(own.dist_lengths);
    const DynamicHeader header = dynamic_header(own);
    const Codes fixed = fixed_codes();

    // One final block, with its own codes where they come out shorter.
    DeflateBitWriter w{out};
    w.put(1, 1);
    if (header.bits + token_bits(tokens, own) < token_bits(tokens, fixed)) {
        w.put(2, 2);
        put_dynamic_header(w, header);
        put_tokens(w, tokens, own);
    } else {
        w.put(1, 2);
        put_tokens(w, tokens, fixed);
    }
    // The checksum starts on a byte boundary, so the last bits must be out before it.
    w.flush();
    // Taken over the uncompressed input and stored with its highest byte first.
    const std::uint32_t adler = page_checksum(1, bytes);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

}  // namespace tessark
