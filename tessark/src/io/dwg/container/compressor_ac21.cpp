#include "io/dwg/container/compressor_ac21.hpp"

#include <algorithm>
#include <climits>

#include "io/dwg/container/match_length.hpp"

namespace tessark {

const Ac21LiteralOrderTable kAc21LiteralOrder = {{
    {{}},  // 0
    {{0}},  // 1
    {{1, 0}},  // 2
    {{2, 1, 0}},  // 3
    {{0, 1, 2, 3}},  // 4
    {{4, 0, 1, 2, 3}},  // 5
    {{5, 1, 2, 3, 4, 0}},  // 6
    {{6, 5, 1, 2, 3, 4, 0}},  // 7
    {{0, 1, 2, 3, 4, 5, 6, 7}},  // 8
    {{8, 0, 1, 2, 3, 4, 5, 6, 7}},  // 9
    {{9, 1, 2, 3, 4, 5, 6, 7, 8, 0}},  // 10
    {{10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0}},  // 11
    {{8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7}},  // 12
    {{12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7}},  // 13
    {{13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0}},  // 14
    {{14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0}},  // 15
    {{8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 16
    {{9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7}},  // 17
    {{17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0}},  // 18
    {{18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 19
    {{16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 20
    {{20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 21
    {{21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 22
    {{22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 23
    {{16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 24
    {{17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 25
    {{25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 26
    {{26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 27
    {{24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 28
    {{28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 29
    {{29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},  // 30
    {{30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9, 1, 0}},  // 31
}};

namespace {

constexpr std::size_t kHeadSize = 32768;
constexpr std::size_t kChainSize = 65536;
constexpr std::size_t kMaxCandidates = 64;
constexpr std::size_t kMaxDistance = 65536;  // exclusive

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
    explicit operator bool() const { return length != 0; }
};

// The hash heads and chain links of the match search, kept by each thread
// from call to call. Positions are stored plus `base`; every call raises the
// base past the values it stored, so what earlier calls left reads as empty
// and the tables are never refilled.
struct MatchTables {
    std::vector<std::uint32_t> head = std::vector<std::uint32_t>(kHeadSize, 0);
    std::vector<std::uint32_t> chain = std::vector<std::uint32_t>(kChainSize, 0);
    std::uint32_t base = 1;

    // Makes room for the positions of an input of n bytes (those entered
    // are at most INT32_MAX) and returns the base of its values.
    std::uint32_t begin_input(std::size_t n) {
        constexpr std::uint32_t kHighestBase = 0x80000000u;
        if (base > kHighestBase) {
            std::fill(head.begin(), head.end(), 0);
            std::fill(chain.begin(), chain.end(), 0);
            base = 1;
        }
        const std::uint32_t b = base;
        // A base past kHighestBase makes the next call start afresh.
        const std::uint64_t next = std::uint64_t{b} + std::min<std::size_t>(n, kHighestBase);
        base = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, 0xFFFFFFFFu));
        return b;
    }
};

// One compression call: greedy parse with hash chains over three-byte
// sequences, bounded to 64 candidates per search.
class Compressor {
public:
    Compressor(std::span<const std::uint8_t> input, MatchTables& tables)
        : in_(input), n_(input.size()), head_(tables.head.data()), chain_(tables.chain.data()),
          base_(tables.begin_input(input.size())) {
        out_.reserve(n_);
    }

    std::vector<std::uint8_t> run();
    std::vector<std::uint8_t> run_literal();

private:
    std::size_t hash(std::size_t p) const {
        return (961u * in_[p] + 31u * in_[p + 1] + in_[p + 2]) & 0x7FFFu;
    }

    // Enters every position below `end` that has not been entered yet, in
    // order. Positions are entered once each, so a chain never links a
    // position to itself.
    void enter_upto(std::size_t end) {
        for (; next_enter_ < end; ++next_enter_) {
            const std::size_t p = next_enter_;
            if (p + 2 >= n_ || p > static_cast<std::size_t>(INT32_MAX)) continue;
            const std::size_t h = hash(p);
            chain_[p % kChainSize] = head_[h];
            head_[h] = static_cast<std::uint32_t>(base_ + p);
        }
    }

    Match find_match(std::size_t p) const;
    // The number of equal bytes from a and from b (a < b), at most limit.
    std::size_t common_length(std::size_t a, std::size_t b, std::size_t limit) const {
        return equal_run_length(in_.data() + a, in_.data() + b, limit);
    }
    void write_literal_length(std::size_t n);
    void write_literal_bytes(std::size_t start, std::size_t n);
    void write_remainder(std::size_t start, std::size_t n);
    // Writes the match m at d and the matches and short literal runs that
    // follow it; returns where a literal run with a length opcode starts, or
    // the input length when the input is done.
    std::size_t write_matches(std::size_t d, Match m);
    // Writes a match and returns the index of its last byte (the one that
    // carries the follow count).
    std::size_t write_match(const Match& m, bool long_length_allowed);
    void set_follow_count(std::size_t last_byte, std::size_t count) {
        out_[last_byte] = static_cast<std::uint8_t>(out_[last_byte] | count);
    }
    void put(std::size_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }

    std::span<const std::uint8_t> in_;
    std::size_t n_;
    // Values below base_ are empty.
    std::uint32_t* head_;
    std::uint32_t* chain_;
    std::uint32_t base_;
    std::size_t next_enter_ = 0;
    std::vector<std::uint8_t> out_;
};

// The bytes a match takes in the stream, at most (the three-byte form of
// lengths 19 to 50 is not always allowed, so it is not counted on).
constexpr std::size_t match_cost(std::size_t length, std::size_t distance) {
    if (length < 15 && distance <= 512) return 2;
    if (length < 19 && distance <= 8192) return 3;
    return length < 256 ? 4 : 5;
}

// The longest match at p that takes fewer bytes than it covers: one that
// saves nothing only lengthens the stream (and cuts the literal run around
// it in two). Some readers take a page whose stream is not shorter than its
// data badly, so such matches are left out even where they cost no more.
Match Compressor::find_match(std::size_t p) const {
    if (p + 2 >= n_) return {};
    const std::size_t limit = std::min(n_ - p, kAc21MaxMatchLength);
    std::size_t best = 0;
    std::size_t best_distance = 0;
    std::uint32_t candidate = head_[hash(p)];
    for (std::size_t tries = 0; tries < kMaxCandidates && candidate >= base_;
         ++tries, candidate = chain_[(candidate - base_) % kChainSize]) {
        const std::size_t c = candidate - base_;
        if (c >= p) continue;
        const std::size_t distance = p - c;
        if (distance >= kMaxDistance) continue;
        if (best >= 3 && p + best < n_ && in_[c + best] != in_[p + best]) continue;
        const std::size_t count = common_length(c, p, limit);
        if (count > best && match_cost(count, distance) < count) {
            best = count;
            best_distance = distance;
            if (count >= limit) break;
        }
    }
    if (best < 3) return {};
    return {best, best_distance};
}

void Compressor::write_literal_length(std::size_t n) {
    if (n <= 22) {
        put(n - 8);
    } else if (n <= 277) {
        put(0x0F);
        put(n - 23);
    } else {
        put(0x0F);
        put(0xFF);
        std::size_t v = n - 278;
        while (v >= 0xFFFF) {
            put(0xFF);
            put(0xFF);
            v -= 0xFFFF;
        }
        put(v & 0xFF);
        put(v >> 8);
    }
}

void Compressor::write_remainder(std::size_t start, std::size_t n) {
    const std::size_t base = out_.size();
    out_.resize(base + n);
    const auto& row = kAc21LiteralOrder[n];
    for (std::size_t k = 0; k < n; ++k) out_[base + row[k]] = in_[start + k];
}

void Compressor::write_literal_bytes(std::size_t start, std::size_t n) {
    std::size_t done = 0;
    for (; n - done >= 32; done += 32) {
        for (std::size_t group = 4; group-- > 0;) {
            const std::size_t from = start + done + group * 8;
            out_.insert(out_.end(), in_.begin() + static_cast<std::ptrdiff_t>(from),
                        in_.begin() + static_cast<std::ptrdiff_t>(from + 8));
        }
    }
    if (done < n) write_remainder(start + done, n - done);
}

std::size_t Compressor::write_match(const Match& m, bool long_length_allowed) {
    const std::size_t len = m.length;
    const std::size_t d = m.distance;
    if (len < 15 && d <= 512) {
        put((len << 4) | ((d - 1) & 0x0F));
        put(((d - 1) >> 4) << 3);
        return out_.size() - 1;
    }
    if (len >= 19 && len <= 50 && d <= 4096 && long_length_allowed) {
        const std::size_t v = len - 19;
        put(v & 0x0F);
        put((d - 1) & 0xFF);
        put(((v >> 4) << 7) | ((((d - 1) >> 8) & 0x0F) << 3));
        return out_.size() - 1;
    }
    if (len < 19 && d <= 8192) {
        put(0x10 | (len - 3));
        put((d - 1) & 0xFF);
        put(((d - 1) >> 8) << 3);
        return out_.size() - 1;
    }
    if (len < 256) {
        // Also the replacement of the long-length form where that form's
        // first byte would be read as a literal-run opcode.
        put(0x20 | (len & 7));
        put(d & 0xFF);
        put(d >> 8);
        put(len & 0xF8);
        return out_.size() - 1;
    }
    const std::size_t v = len - 256;
    const std::size_t rest = v >> 3;
    put(0x28 | (v & 7));
    put((d - 1) & 0xFF);
    put((d - 1) >> 8);
    put(rest & 0xFF);
    put((rest >> 8) << 3);
    return out_.size() - 1;
}

// Inputs of 1 to 7 bytes: one literal run of 8 bytes, padded with zeros.
std::vector<std::uint8_t> short_input_stream(std::span<const std::uint8_t> in) {
    std::vector<std::uint8_t> out(9, 0);
    std::copy(in.begin(), in.end(), out.begin() + 1);
    return out;
}

std::vector<std::uint8_t> Compressor::run_literal() {
    if (n_ == 0) return {0x00};
    if (n_ <= 7) return short_input_stream(in_);
    write_literal_length(n_);
    write_literal_bytes(0, n_);
    return std::move(out_);
}

std::vector<std::uint8_t> Compressor::run() {
    if (n_ == 0) return {0x00};
    if (n_ <= 7) return short_input_stream(in_);

    // First literal run: up to the first position from 8 on that has a match.
    std::size_t p = 0;
    Match m;
    if (n_ > 8) {
        enter_upto(8);
        if (n_ >= 11) {
            for (p = 8; p < n_ - 2; ++p) {
                enter_upto(p + 1);
                m = find_match(p);
                if (m) break;
            }
        }
    }
    if (!m) {
        write_literal_length(n_);
        write_literal_bytes(0, n_);
        return std::move(out_);
    }
    write_literal_length(p);
    write_literal_bytes(0, p);

    std::size_t d = p;
    for (;;) {
        const std::size_t s = write_matches(d, m);
        if (s >= n_) break;
        // A literal run of at least 8 bytes from s, up to the next match.
        std::size_t q = s;
        for (; q < n_; ++q) {
            if (q - s >= 8) {
                m = find_match(q);
                if (m) break;
            }
            enter_upto(q + 1);
        }
        write_literal_length(q - s);
        write_literal_bytes(s, q - s);
        if (q >= n_) break;
        d = q;
    }
    return std::move(out_);
}

std::size_t Compressor::write_matches(std::size_t d, Match m) {
    std::size_t last = write_match(m, true);
    enter_upto(d + m.length);
    std::size_t r = d + m.length;
    for (;;) {
        if (r >= n_) return n_;
        m = find_match(r);
        if (m) {
            // Right after a match with follow count 0 a byte 0x00-0x0F would
            // start a literal run, so the long-length form is not used here.
            last = write_match(m, false);
            enter_upto(r + m.length);
            r += m.length;
            continue;
        }
        std::size_t k = 1;
        for (; k <= 7 && r + k < n_; ++k) {
            m = find_match(r + k);
            if (m) break;
        }
        if (m) {
            // Up to 7 literals ride on the previous match's follow count.
            set_follow_count(last, k);
            write_remainder(r, k);
            enter_upto(r + k);
            last = write_match(m, true);
            enter_upto(r + k + m.length);
            r += k + m.length;
            continue;
        }
        if (n_ - r <= 7) {
            set_follow_count(last, n_ - r);
            write_remainder(r, n_ - r);
            return n_;
        }
        return r;
    }
}

MatchTables& thread_match_tables() {
    thread_local MatchTables tables;
    return tables;
}

}  // namespace

std::vector<std::uint8_t> compress_ac21(std::span<const std::uint8_t> input) {
    return Compressor(input, thread_match_tables()).run();
}

std::vector<std::uint8_t> literal_stream_ac21(std::span<const std::uint8_t> input) {
    return Compressor(input, thread_match_tables()).run_literal();
}

}  // namespace tessark
