// Throughput of the checksums the writers run over every record, page and
// section: the 16-bit CRC, CRC-32, the page checksum and the CRC-64s.
// Not a test; build it natively against a Release build (see
// CMakeLists.txt beside this file) and run bench_crc.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/crc64.hpp"

using namespace tessark;

namespace {

const std::vector<std::uint8_t>& bytes() {
    static const std::vector<std::uint8_t> b = [] {
        std::mt19937 rng(3);
        std::vector<std::uint8_t> v(1 << 20);
        for (auto& c : v) c = static_cast<std::uint8_t>(rng());
        return v;
    }();
    return b;
}

// Runs f over consecutive pieces of state.range(0) bytes of a 1 MiB buffer.
template <typename F>
void over_pieces(benchmark::State& state, F f) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::span<const std::uint8_t> all(bytes());
    std::size_t at = 0;
    for (auto _ : state) {
        if (at + n > all.size()) at = 0;
        benchmark::DoNotOptimize(f(all.subspan(at, n)));
        at += n;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Crc16(benchmark::State& s) { over_pieces(s, [](auto b) { return crc16(kCrc16Seed, b); }); }
void BM_Crc32(benchmark::State& s) { over_pieces(s, [](auto b) { return crc32(b); }); }
void BM_PageChecksum(benchmark::State& s) { over_pieces(s, [](auto b) { return page_checksum(0, b); }); }
void BM_PageChecksumAc21(benchmark::State& s) { over_pieces(s, [](auto b) { return page_checksum_ac21(b); }); }
void BM_Crc64Mirrored(benchmark::State& s) { over_pieces(s, [](auto b) { return crc64_mirrored(7, b); }); }
void BM_Crc64Normal(benchmark::State& s) { over_pieces(s, [](auto b) { return crc64_normal(7, b); }); }

}  // namespace

// Record-sized pieces for the 16-bit CRC, page-sized ones for the others.
BENCHMARK(BM_Crc16)->Arg(60)->Arg(200)->Arg(0x7400);
BENCHMARK(BM_Crc32)->Arg(0x7400);
BENCHMARK(BM_PageChecksum)->Arg(0x7400);
BENCHMARK(BM_PageChecksumAc21)->Arg(0x7400);
BENCHMARK(BM_Crc64Mirrored)->Arg(0x7400);
BENCHMARK(BM_Crc64Normal)->Arg(0x7400);

BENCHMARK_MAIN();
