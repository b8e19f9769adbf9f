#pragma once
// Inputs for checking that a compressor's output stays the same byte for
// byte: random bytes over small and full alphabets, periodic and constant
// runs, record-like data, lengths around every small size and the page
// sizes, and pages cut from the flat-layout fixture drawings (which store
// their sections as they are). The bytes come only from std::mt19937's
// fixed sequence, so every platform makes the same corpus.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace compression_corpus {

using Bytes = std::vector<std::uint8_t>;

// FNV-1a over a byte run, folded into a running digest.
inline std::uint64_t fnv1a(std::uint64_t h, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    return h;
}
inline constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ull;

// A compressed stream folded into a running digest, its length first.
inline std::uint64_t digest_of(std::uint64_t h, const Bytes& stream) {
    const std::uint64_t n = stream.size();
    h = fnv1a(h, std::span(reinterpret_cast<const std::uint8_t*>(&n), sizeof n));
    return fnv1a(h, stream);
}

// The digest of a file's bytes cut into pages of 0x7400 bytes, each page
// compressed by `compress` one after the other.
template <class Compress>
std::uint64_t page_digest(const Bytes& file, Compress&& compress) {
    std::uint64_t h = kFnvStart;
    for (std::size_t at = 0; at < file.size(); at += 0x7400)
        h = digest_of(h, compress(std::span<const std::uint8_t>(file).subspan(
                             at, std::min<std::size_t>(0x7400, file.size() - at))));
    return h;
}

// The page checksum of the paged layouts, a byte at a time: the definition
// that the grouped forms are checked against.
inline std::uint32_t adler_bytewise(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return seed;
    std::uint64_t s1 = seed & 0xFFFF, s2 = seed >> 16;
    for (auto b : bytes) {
        s1 += b;
        s2 += s1;
    }
    return static_cast<std::uint32_t>(((s2 % 65521) << 16) | (s1 % 65521));
}

inline Bytes record_like(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(size);
    std::uint32_t handle = 0x100;
    while (out.size() < size) {
        const auto kind = static_cast<std::uint8_t>(rng() % 6);
        const std::uint8_t rec[] = {0x40, 0x00, kind, 0x13, static_cast<std::uint8_t>(handle),
                                    static_cast<std::uint8_t>(handle >> 8), 0x2A, 0x2A, 0xC0, 0x00};
        out.insert(out.end(), rec, rec + sizeof rec);
        for (int k = 0; k < 8 + kind * 3; ++k) out.push_back(rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : 0x3F);
        ++handle;
    }
    out.resize(size);
    return out;
}

// The generated inputs, in a fixed order.
inline std::vector<Bytes> generated_inputs() {
    std::vector<Bytes> inputs;
    std::mt19937 rng(7031);
    const auto random_bytes = [&](std::size_t n, std::uint32_t alphabet) {
        Bytes b(n);
        for (auto& c : b) c = static_cast<std::uint8_t>(rng() % alphabet);
        return b;
    };
    for (std::size_t n = 0; n <= 80; ++n) {
        inputs.push_back(random_bytes(n, 256));
        inputs.push_back(random_bytes(n, 3));
        inputs.push_back(Bytes(n, 0));
    }
    const std::size_t sizes[] = {127, 1000, 4096, 0x7400, 0x7400 + 13, 0xF800, 70000, 200000};
    for (std::size_t n : sizes) {
        for (std::uint32_t alphabet : {2u, 16u, 256u}) inputs.push_back(random_bytes(n, alphabet));
        inputs.push_back(Bytes(n, 0xA5));
        inputs.push_back(record_like(n, static_cast<std::uint32_t>(n)));
        for (std::size_t period : {1u, 2u, 3u, 7u, 64u, 300u, 1025u, 5000u, 17000u, 40000u}) {
            const Bytes unit = random_bytes(period, 256);
            Bytes b(n);
            for (std::size_t i = 0; i < n; ++i) b[i] = unit[i % period];
            // Sparse changes break the long matches into many shorter ones.
            for (std::size_t i = 0; i < n / 97; ++i) b[rng() % n] = static_cast<std::uint8_t>(rng());
            inputs.push_back(std::move(b));
        }
    }
    return inputs;
}

// The files whose bytes are cut into pages of `page` bytes.
inline std::vector<std::string> flat_fixture_names() {
    return {"ac1012_example_r13.dwg", "ac1014_example_r14.dwg", "ac1015_example.dwg",
            "ac1015_ts1_allentities_acad2000.dwg"};
}

inline Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace compression_corpus
