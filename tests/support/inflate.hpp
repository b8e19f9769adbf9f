/*
 * Decodes a zlib stream into its bytes, or gives nothing. zlib_inflate checks the two header
 * bytes, hands the rest to an Inflater, then uses the position where that stopped to find the
 * checksum. Inside the Inflater, run reads the block headers; the Huffman block kinds build their
 * tables with make and share codes, while stored blocks copy bytes directly. These steps share one
 * bit position, one growing output and one error flag.
 */
#pragma once
// A small inflate (stored, fixed and dynamic Huffman blocks) written apart
// from the library's compressor, so that tests can decode what it writes by
// other code than its own. Slow and strict: any inconsistency gives nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessark::test {

// Holds only a view of the input, so the bytes must outlive it. Position, output and error flag
// are never reset, so one object serves one run.
class Inflater {
public:
    explicit Inflater(std::span<const std::uint8_t> in) : in_(in) {}

    std::optional<std::vector<std::uint8_t>> run() {
        bool last = false;
        while (!last) {
            last = bits(1) == 1;
            const std::uint32_t type = bits(2);
            if (type == 0) stored();
            else if (type == 1) fixed();
            else if (type == 2) dynamic();
            else bad_ = true;
            if (bad_) return std::nullopt;
        }
        return out_;
    }

    // Rounds a partly used byte up: 9 bits read count as 2 bytes. Meaningful after run has
    // succeeded.
    std::size_t bytes_read() const { return (bit_ + 7) / 8; }

private:
    struct Code {
        std::array<std::uint16_t, 16> counts{};
        std::vector<std::uint16_t> symbols;
    };

    // Takes the lowest bit of each byte first, and the first bit read becomes bit 0 of the result.
    // A first byte of 0x05 thus gives last = 1, then type = 2. Past the end it sets bad_ and
    // returns 0, so callers must test the flag, not the value.
    std::uint32_t bits(int n) {
        std::uint32_t v = 0;
        for (int k = 0; k < n; ++k, ++bit_) {
            if (bit_ / 8 >= in_.size()) {
                bad_ = true;
                return 0;
            }
            v |= std::uint32_t((in_[bit_ / 8] >> (bit_ % 8)) & 1u) << k;
        }
        return v;
    }

    static Code make(std::span<const std::uint8_t> lengths) {
        Code c;
        for (auto l : lengths) ++c.counts[l];
        c.counts[0] = 0;
        // Orders symbols by code length, then by value, which is all a canonical code needs.
        // Lengths {2, 1, 2} give the symbols 1, 0, 2.
        for (int l = 1; l < 16; ++l)
            for (std::size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s] == l) c.symbols.push_back(static_cast<std::uint16_t>(s));
        return c;
    }

    // Code bits arrive highest first, unlike the numbers bits reads, hence one at a time. first is
    // the lowest code of length l, index the place of its symbol. With lengths {2, 1, 2}, bits 1,
    // 1 make code 3 against first = 2 and index = 1, so symbols[2] = 2.
    int decode(const Code& c) {
        int code = 0, first = 0, index = 0;
        for (int l = 1; l < 16; ++l) {
            code |= static_cast<int>(bits(1));
            const int count = c.counts[l];
            if (code - first < count) return c.symbols[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
            if (bad_) return -1;
        }
        bad_ = true;
        return -1;
    }

    void stored() {
        // Stored data starts on a byte boundary: position 3 moves to 8, and 8 stays.
        bit_ = (bit_ + 7) / 8 * 8;
        const std::uint32_t len = bits(16);
        const std::uint32_t nlen = bits(16);
        if ((len ^ 0xFFFF) != nlen) bad_ = true;
        for (std::uint32_t k = 0; k < len && !bad_; ++k) out_.push_back(static_cast<std::uint8_t>(bits(8)));
    }

    void fixed() {
        std::array<std::uint8_t, 288> lit{};
        // Symbols 286 and 287 are refused in codes but must have lengths here: they bring the
        // 8-bit codes to 152, so the 9-bit ones start at (48 + 152) * 2 = 400.
        for (int s = 0; s < 288; ++s) lit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        std::array<std::uint8_t, 30> dist{};
        dist.fill(5);
        codes(make(lit), make(dist));
    }

    void dynamic() {
        const std::uint32_t hlit = bits(5) + 257, hdist = bits(5) + 1, hclen = bits(4) + 4;
        static constexpr std::array<int, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> cl{};
        for (std::uint32_t k = 0; k < hclen; ++k) cl[order[k]] = static_cast<std::uint8_t>(bits(3));
        const Code clc = make(cl);
        std::vector<std::uint8_t> lengths;
        // Both tables' lengths form one list, so a repeat may run from the first into the second.
        // One that overshoots the total is refused below.
        while (lengths.size() < hlit + hdist && !bad_) {
            const int s = decode(clc);
            if (s < 16) lengths.push_back(static_cast<std::uint8_t>(s));
            else if (s == 16 && !lengths.empty()) lengths.insert(lengths.end(), 3 + bits(2), lengths.back());
            else if (s == 17) lengths.insert(lengths.end(), 3 + bits(3), 0);
            else if (s == 18) lengths.insert(lengths.end(), 11 + bits(7), 0);
            else bad_ = true;
        }
        if (bad_ || lengths.size() != hlit + hdist) {
            bad_ = true;
            return;
        }
        codes(make(std::span(lengths).first(hlit)), make(std::span(lengths).subspan(hlit)));
    }

    void codes(const Code& lit, const Code& dist) {
        static constexpr std::array<int, 29> lbase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<int, 29> lextra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr std::array<int, 30> dbase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr std::array<int, 30> dextra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            const int s = decode(lit);
            if (bad_) return;
            if (s < 256) {
                out_.push_back(static_cast<std::uint8_t>(s));
                continue;
            }
            if (s == 256) return;
            if (s > 285) {
                bad_ = true;
                return;
            }
            // Symbol 266 has base 13 and one extra bit, so length 13 or 14.
            const std::size_t len = lbase[s - 257] + bits(lextra[s - 257]);
            const int d = decode(dist);
            if (bad_ || d > 29) {
                bad_ = true;
                return;
            }
            const std::size_t distance = dbase[d] + bits(dextra[d]);
            if (distance > out_.size()) {
                bad_ = true;
                return;
            }
            // Copies bytewise because the source may overlap the output being written: distance 1
            // repeats the last byte len times.
            for (std::size_t k = 0; k < len; ++k) out_.push_back(out_[out_.size() - distance]);
        }
    }

    std::span<const std::uint8_t> in_;
    std::size_t bit_ = 0;
    bool bad_ = false;
    std::vector<std::uint8_t> out_;
};

// The data of a zlib stream: header checked, Adler-32 compared; nothing on
// any fault.
inline std::optional<std::vector<std::uint8_t>> zlib_inflate(std::span<const std::uint8_t> stream) {
    if (stream.size() < 6 || (stream[0] & 0x0F) != 8 || ((stream[0] << 8) | stream[1]) % 31 != 0 ||
        (stream[1] & 0x20) != 0)
        return std::nullopt;
    Inflater inflater(stream.subspan(2));
    auto data = inflater.run();
    const std::size_t end = 2 + inflater.bytes_read();
    // The checksum must be exactly the last four bytes, which also keeps the reads below in range.
    if (!data || end + 4 != stream.size()) return std::nullopt;
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : *data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t stored = (std::uint32_t{stream[end]} << 24) | (std::uint32_t{stream[end + 1]} << 16) |
                                 (std::uint32_t{stream[end + 2]} << 8) | stream[end + 3];
    if (stored != ((b << 16) | a)) return std::nullopt;
    return data;
}

}  // namespace tessark::test
