/*
 * Computes two CRC-64 variants, the seeds derived from a length, and a 32-bit page checksum, all
 * without building a reordered copy of the input. Constexpr functions fill the slice tables, which
 * the step functions consume eight bytes at a time and the byte functions use for the rest. Two
 * loop templates join a step with its matching byte function: one reads bytes in order for the
 * bare updates, the other permutes each group on the fly for the seeded CRCs. The explicit
 * reordering function must keep the same permutation as the second loop, tail included.
 */
#include "io/dwg/container/crc64.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "io/dwg/container/crc.hpp"

namespace tessark {

namespace {

constexpr std::uint64_t kEcma182 = 0x42F0E1EBA9EA3693ull;
constexpr std::uint64_t kJonesReflected = 0x95AC9329AC4BC9B5ull;
constexpr std::uint64_t kLcgA = 214013;
constexpr std::uint64_t kLcgC = 2531011;

// Slice tables: row 0 is the byte-at-a-time table, row k the effect of a
// byte followed by k zero bytes, so that the register takes eight bytes per
// step.
using SliceTables = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr SliceTables make_normal_slices() {
    SliceTables t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t c = i << 56;
        // Entry 1 starts as bit 56; seven shifts bring it to bit 63 and the eighth drops it and
        // XORs in the polynomial, so t[0][1] equals kEcma182.
        for (int b = 0; b < 8; ++b) c = (c & (1ull << 63)) ? (c << 1) ^ kEcma182 : c << 1;
        t[0][i] = c;
    }
    // Each row pushes one more zero byte through the row before it, so row 0 must be complete
    // first.
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 56];
    return t;
}

constexpr SliceTables make_mirrored_slices() {
    SliceTables t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t c = i;
        // The mirror image of the MSB-first loop: here entry 0x80 reaches bit 0 after seven shifts
        // and becomes the polynomial itself.
        for (int b = 0; b < 8; ++b) c = (c & 1) ? (c >> 1) ^ kJonesReflected : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr SliceTables kNormalSlices = make_normal_slices();
constexpr SliceTables kMirroredSlices = make_mirrored_slices();

// Eight bytes with the first in the low byte.
std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t v;
    // memcpy allows any alignment of p, which matters because callers pass arbitrary positions in
    // a span.
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
    return v;
}

// The group b0..b7 (first byte low) as read in the reordered sequence
// b6 b7 b4 b5 b2 b3 b0 b1: its 16-bit units in reverse order.
std::uint64_t reorder_group(std::uint64_t v) {
    v = std::rotl(v, 32);
    return ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
}

// One step over eight bytes; `group` holds the first byte read in its low byte.
std::uint64_t normal_step(std::uint64_t reg, std::uint64_t group) {
    const auto& t = kNormalSlices;
    // The MSB-first register takes the first byte at its top, so the group is swapped on every
    // platform. That byte then has seven more behind it, hence its lookup in row 7.
    const std::uint64_t v = reg ^ std::byteswap(group);
    return t[7][v >> 56] ^ t[6][(v >> 48) & 0xFF] ^ t[5][(v >> 40) & 0xFF] ^ t[4][(v >> 32) & 0xFF] ^
           t[3][(v >> 24) & 0xFF] ^ t[2][(v >> 16) & 0xFF] ^ t[1][(v >> 8) & 0xFF] ^ t[0][v & 0xFF];
}

std::uint64_t mirrored_step(std::uint64_t reg, std::uint64_t group) {
    const auto& t = kMirroredSlices;
    const std::uint64_t v = reg ^ group;
    return t[7][v & 0xFF] ^ t[6][(v >> 8) & 0xFF] ^ t[5][(v >> 16) & 0xFF] ^ t[4][(v >> 24) & 0xFF] ^
           t[3][(v >> 32) & 0xFF] ^ t[2][(v >> 40) & 0xFF] ^ t[1][(v >> 48) & 0xFF] ^ t[0][v >> 56];
}

std::uint64_t normal_byte(std::uint64_t reg, std::uint8_t v) {
    return (reg << 8) ^ kNormalSlices[0][((reg >> 56) ^ v) & 0xFF];
}

std::uint64_t mirrored_byte(std::uint64_t reg, std::uint8_t v) {
    return (reg >> 8) ^ kMirroredSlices[0][(reg ^ v) & 0xFF];
}

// Runs the register over the reordered sequence: whole groups eight bytes
// per step, the final group byte by byte.
template <std::uint64_t (*Step)(std::uint64_t, std::uint64_t), std::uint64_t (*Byte)(std::uint64_t, std::uint8_t)>
std::uint64_t run_reordered(std::uint64_t reg, std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    const std::uint8_t* p = b.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) reg = Step(reg, reorder_group(load_le64(p + i)));
    // With 13 bytes, one group leaves i = 8 and five bytes: they are read as 10, 11, 8, 9, and the
    // last loop adds 12.
    if (n - i >= 4) {
        reg = Byte(reg, p[i + 2]);
        reg = Byte(reg, p[i + 3]);
        reg = Byte(reg, p[i + 0]);
        reg = Byte(reg, p[i + 1]);
        i += 4;
    }
    for (; i < n; ++i) reg = Byte(reg, p[i]);
    return reg;
}

template <std::uint64_t (*Step)(std::uint64_t, std::uint64_t), std::uint64_t (*Byte)(std::uint64_t, std::uint8_t)>
std::uint64_t run_in_order(std::uint64_t reg, std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    const std::uint8_t* p = b.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) reg = Step(reg, load_le64(p + i));
    for (; i < n; ++i) reg = Byte(reg, p[i]);
    return reg;
}

}  // namespace

// Constant initialization makes these tables usable even from static initializers in other
// translation units.
constinit const std::array<std::uint64_t, 256> kCrc64NormalTable = kNormalSlices[0];
constinit const std::array<std::uint64_t, 256> kCrc64MirroredTable = kMirroredSlices[0];

std::uint64_t crc64_normal_update(std::uint64_t reg, std::span<const std::uint8_t> bytes) {
    // Nothing is complemented or regrouped, so a run may be split at any byte by passing the
    // returned register on.
    return run_in_order<normal_step, normal_byte>(reg, bytes);
}

std::uint64_t crc64_mirrored_update(std::uint64_t reg, std::span<const std::uint8_t> bytes) {
    return run_in_order<mirrored_step, mirrored_byte>(reg, bytes);
}

std::vector<std::uint8_t> reorder_for_crc64(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // For k = 0, 2, 4, 6 the source pair starts at 6, 4, 2, 0. The swap is its own inverse, so
        // reordering twice restores the input.
        for (std::size_t k = 0; k < 8; k += 2) {
            out[i + k] = bytes[i + 6 - k];
            out[i + k + 1] = bytes[i + 7 - k];
        }
    }
    if (n - i >= 4) {
        out[i] = bytes[i + 2];
        out[i + 1] = bytes[i + 3];
        out[i + 2] = bytes[i];
        out[i + 3] = bytes[i + 1];
    }
    return out;
}

std::uint64_t crc64_normal(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
    // An empty input returns the seed. The result can seed a following run, since the two
    // complements cancel, but only if the earlier run's length is a multiple of 8; otherwise the
    // groups shift.
    return ~run_reordered<normal_step, normal_byte>(~seed, bytes);
}

std::uint64_t crc64_mirrored(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
    // To continue a run, pass the complement of the previous result as the seed, because the
    // register comes back uncomplemented here.
    return run_reordered<mirrored_step, mirrored_byte>(~seed, bytes);
}

std::uint64_t crc_seed_for_length(std::uint64_t length) {
    // x1 keeps its upper bits; they are ORed into the high half.
    const std::uint64_t x1 = kLcgA * length + kLcgC;
    const std::uint64_t x2 = (kLcgA * (x1 & 0xFFFFFFFFull) + kLcgC) & 0xFFFFFFFFull;
    return (x2 << 32) | x1;
}

std::uint64_t metadata_crc_seed(std::uint64_t length) {
    const std::uint64_t x1 = kLcgA * length + kLcgC;
    const std::uint64_t x2 = kLcgA * x1 + kLcgC;
    // Unlike crc_seed_for_length, x1 goes into the high half, x2 keeps its full width, and the
    // parts are added, so carries reach the upper bits.
    return (x1 << 32) + x2 + length;
}

Result<std::uint64_t> crc64_metadata(std::span<const std::uint8_t> metadata) {
    constexpr std::size_t kSize = 0x110;
    constexpr std::size_t kCrcField = 0x108;
    if (metadata.size() < kSize) return fail(CadError::other("Metadata buffer must be at least 0x110 bytes"));
    std::array<std::uint8_t, kSize> copy{};
    // The last eight bytes stay zero from the initializer, so the result is the same before and
    // after the CRC field is filled in. Bytes beyond 0x110 are ignored.
    std::copy_n(metadata.begin(), kCrcField, copy.begin());
    return crc64_normal(metadata_crc_seed(kSize), copy);
}

std::uint32_t page_checksum_ac21(std::span<const std::uint8_t> page) {
    // An empty page yields this seed unchanged, 2531011.
    const auto seed = static_cast<std::uint32_t>((kLcgA * page.size() + kLcgC) & 0xFFFFFFFFull);
    // Byte k of a group is read at place 6, 7, 4, 5, 2, 3, 0, 1 of it.
    static constexpr std::array<std::uint8_t, 8> kReordered = {2, 1, 4, 3, 6, 5, 8, 7};
    const std::size_t whole = page.size() - page.size() % 8;
    const std::uint32_t head = page_checksum_grouped(seed, page.first(whole), kReordered);
    const auto rest = page.subspan(whole);
    if (rest.size() < 4) return page_checksum(head, rest);
    // The conditionals keep reads inside rest; the filler zeros are never summed, as the span
    // below covers just rest.size() bytes.
    const std::array<std::uint8_t, 7> tail = {rest[2], rest[3], rest[0], rest[1], rest.size() > 4 ? rest[4] : std::uint8_t{0},
                                              rest.size() > 5 ? rest[5] : std::uint8_t{0},
                                              rest.size() > 6 ? rest[6] : std::uint8_t{0}};
    return page_checksum(head, std::span(tail.data(), rest.size()));
}

}  // namespace tessark
