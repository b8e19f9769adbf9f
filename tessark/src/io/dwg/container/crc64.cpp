#include "io/dwg/container/crc64.hpp"

#include <algorithm>

#include "io/dwg/container/crc.hpp"

namespace tessark {

namespace {

constexpr std::uint64_t kEcma182 = 0x42F0E1EBA9EA3693ull;
constexpr std::uint64_t kJonesReflected = 0x95AC9329AC4BC9B5ull;
constexpr std::uint64_t kLcgA = 214013;
constexpr std::uint64_t kLcgC = 2531011;

constexpr std::array<std::uint64_t, 256> make_normal_table() {
    std::array<std::uint64_t, 256> t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t c = i << 56;
        for (int b = 0; b < 8; ++b) c = (c & (1ull << 63)) ? (c << 1) ^ kEcma182 : c << 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<std::uint64_t, 256> make_mirrored_table() {
    std::array<std::uint64_t, 256> t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t c = i;
        for (int b = 0; b < 8; ++b) c = (c & 1) ? (c >> 1) ^ kJonesReflected : c >> 1;
        t[i] = c;
    }
    return t;
}

// Calls f for every byte in the reordered sequence, without a copy.
template <typename F>
void for_each_reordered(std::span<const std::uint8_t> b, F&& f) {
    const std::size_t n = b.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        f(b[i + 6]); f(b[i + 7]); f(b[i + 4]); f(b[i + 5]);
        f(b[i + 2]); f(b[i + 3]); f(b[i + 0]); f(b[i + 1]);
    }
    const std::size_t t = n - i;
    if (t >= 4) {
        f(b[i + 2]); f(b[i + 3]); f(b[i + 0]); f(b[i + 1]);
        i += 4;
    }
    for (; i < n; ++i) f(b[i]);
}

}  // namespace

constinit const std::array<std::uint64_t, 256> kCrc64NormalTable = make_normal_table();
constinit const std::array<std::uint64_t, 256> kCrc64MirroredTable = make_mirrored_table();

std::uint64_t crc64_normal_update(std::uint64_t reg, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t v : bytes) reg = (reg << 8) ^ kCrc64NormalTable[((reg >> 56) ^ v) & 0xFF];
    return reg;
}

std::uint64_t crc64_mirrored_update(std::uint64_t reg, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t v : bytes) reg = (reg >> 8) ^ kCrc64MirroredTable[(reg ^ v) & 0xFF];
    return reg;
}

std::vector<std::uint8_t> reorder_for_crc64(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for_each_reordered(bytes, [&](std::uint8_t v) { out.push_back(v); });
    return out;
}

std::uint64_t crc64_normal(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
    std::uint64_t r = ~seed;
    for_each_reordered(bytes, [&](std::uint8_t v) { r = (r << 8) ^ kCrc64NormalTable[((r >> 56) ^ v) & 0xFF]; });
    return ~r;
}

std::uint64_t crc64_mirrored(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
    std::uint64_t r = ~seed;
    for_each_reordered(bytes, [&](std::uint8_t v) { r = (r >> 8) ^ kCrc64MirroredTable[(r ^ v) & 0xFF]; });
    return r;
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
    return (x1 << 32) + x2 + length;
}

Result<std::uint64_t> crc64_metadata(std::span<const std::uint8_t> metadata) {
    constexpr std::size_t kSize = 0x110;
    constexpr std::size_t kCrcField = 0x108;
    if (metadata.size() < kSize) return fail(CadError::other("Metadata buffer must be at least 0x110 bytes"));
    std::array<std::uint8_t, kSize> copy{};
    std::copy_n(metadata.begin(), kCrcField, copy.begin());
    return crc64_normal(metadata_crc_seed(kSize), copy);
}

std::uint32_t page_checksum_ac21(std::span<const std::uint8_t> page) {
    const auto seed = static_cast<std::uint32_t>((kLcgA * page.size() + kLcgC) & 0xFFFFFFFFull);
    return page_checksum(seed, reorder_for_crc64(page));
}

}  // namespace tessark
