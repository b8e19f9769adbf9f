// Throughput of AC1021 compression, Reed-Solomon coding and the container's
// page stages. Not part of the test programs (the .cc suffix keeps it out of
// the test glob); build and run it natively, see build.sh beside this file.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "io/dwg/container/compressor_ac21.hpp"
#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/container/decompressor_ac21.hpp"
#include "io/dwg/container/file_header_ac21.hpp"
#include "io/dwg/container/reed_solomon.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kSectionSize = 8u << 20;
// 8 MiB in pages of 63488 bytes gives 133 pages: 132 full ones and a last one of 8192 bytes.
constexpr std::size_t kPage = 0xF800;

// Object-section-like bytes: record frames with handles, flags, doubles and
// about a quarter of noise.
const Bytes& data() {
    // Built once, on the first call, and kept for the whole run, so spans into it stay valid. The
    // fixed seed gives the same input on every run, which keeps results comparable.
    static const Bytes d = [] {
        std::mt19937 rng(42);
        Bytes out;
        // A record takes at most 12 + 24 + 20 = 56 bytes and starts below kSectionSize, so the 64
        // spare bytes rule out a reallocation. The resize after the loop cuts the overhang.
        out.reserve(kSectionSize + 64);
        std::uint32_t handle = 0x200;
        while (out.size() < kSectionSize) {
            const std::uint32_t kind = rng() % 8;
            const std::uint8_t frame[] = {static_cast<std::uint8_t>(0x30 + kind), 0x00, 0x40, 0x10,
                                          static_cast<std::uint8_t>(handle), static_cast<std::uint8_t>(handle >> 8),
                                          0x05, 0x01, 0x0C, 0x02, 0x30, 0x00};
            out.insert(out.end(), frame, frame + sizeof frame);
            const double coords[] = {std::floor((rng() % 100000) / 7.0), 0.0, (rng() % 1000) * 0.25};
            const auto* c = reinterpret_cast<const std::uint8_t*>(coords);
            out.insert(out.end(), c, c + sizeof coords);
            // The tail has 6 to 20 bytes depending on kind, so records differ in length and
            // repeats do not fall at one fixed distance.
            for (std::uint32_t k = 0; k < 6 + kind * 2; ++k)
                out.push_back(rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(0x11 * (k % 5)));
            ++handle;
        }
        out.resize(kSectionSize);
        return out;
    }();
    return d;
}

// Returns a view, not a copy. i must be below page_count(), or the subtraction wraps around; the
// last page may be shorter than kPage.
std::span<const std::uint8_t> page(std::size_t i) {
    const std::size_t at = i * kPage;
    return std::span(data()).subspan(at, std::min(kPage, data().size() - at));
}
std::size_t page_count() { return (data().size() + kPage - 1) / kPage; }

// Counts uncompressed bytes, so the rates of the different stages can be set side by side.
void set_bytes(benchmark::State& state, std::size_t per_iteration) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * per_iteration));
}

void BM_Compress(benchmark::State& state) {
    for (auto _ : state)
        for (std::size_t i = 0; i < page_count(); ++i) benchmark::DoNotOptimize(compress_ac21(page(i)));
    set_bytes(state, data().size());
}

void BM_Decompress(benchmark::State& state) {
    // Compressed ahead of the loop so that only decompression is timed; one output buffer serves
    // all pages.
    std::vector<Bytes> pages;
    for (std::size_t i = 0; i < page_count(); ++i) pages.push_back(compress_ac21(page(i)));
    Bytes out(kPage + 64);
    for (auto _ : state)
        for (const auto& p : pages)
            benchmark::DoNotOptimize(decompress_ac21(p, 0, static_cast<std::uint32_t>(p.size()), out));
    set_bytes(state, data().size());
}

void BM_RsEncode(benchmark::State& state) {
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    // The polynomial goes with the data bytes per block: 251 takes 0x11D, the other registered
    // value, 239, takes 0x169.
    const std::uint16_t poly = k == 251 ? 0x11D : 0x169;
    // Rounded up to hold a full page: 253 blocks for k = 251 and 266 for k = 239, each taking 255
    // coded bytes. The short last page is coded with the same block count.
    const std::size_t blocks = (kPage + k - 1) / k;
    Bytes out(blocks * 255);
    for (auto _ : state)
        for (std::size_t i = 0; i < page_count(); ++i)
            benchmark::DoNotOptimize(rs_encode(page(i), out, blocks, k, poly));
    set_bytes(state, data().size());
}

void BM_RsDeinterleave(benchmark::State& state) {
    const std::size_t blocks = (kPage + 250) / 251;
    Bytes coded(blocks * 255);
    (void)rs_encode(page(0), coded, blocks, 251, 0x11D);
    for (auto _ : state)
        for (std::size_t i = 0; i < page_count(); ++i)
            benchmark::DoNotOptimize(rs_deinterleave(coded, kPage, blocks, 251));
    set_bytes(state, data().size());
}

// The writer's page stage on the pool: checksum, CRC, compression, coding.
void BM_EncodePagesOnPool(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(encode_pages_ac21(data(), kPage, 0, 4));
    set_bytes(state, data().size());
    state.counters["workers"] = static_cast<double>(platform::worker_count());
}

// The reader's page stage on the pool: de-interleaving and decompression.
void BM_DecodePagesOnPool(benchmark::State& state) {
    const auto encoded = encode_pages_ac21(data(), kPage, 0, 4);
    for (auto _ : state) {
        // The decoder takes the jobs by move, so each iteration needs a new set. Building it
        // copies the coded pages, which is kept off the clock.
        state.PauseTiming();
        std::vector<Ac21PageJob> jobs;
        for (const auto& e : encoded) {
            // The layout is worked out from the stored size with 251 data bytes per block, the
            // same value handed to the decoder below; the two must agree.
            auto layout = ac21_page_layout(e.stored_size, 1, 251).value();
            Ac21PageJob job;
            job.kind = Ac21PageJob::Kind::Encoded;
            job.bytes = e.coded;
            job.data_length = layout.data_length;
            job.blocks = layout.blocks;
            job.compressed_size = e.stored_size;
            job.uncompressed_size = e.uncompressed_size;
            jobs.push_back(std::move(job));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(decode_pages_parallel_ac21(std::move(jobs), 251));
    }
    set_bytes(state, data().size());
    state.counters["workers"] = static_cast<double>(platform::worker_count());
}

}  // namespace

BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RsEncode)->Arg(251)->Arg(239)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RsDeinterleave)->Unit(benchmark::kMillisecond);
// The work is spread over pool threads, so wall time is measured; the CPU time of the calling
// thread alone would leave out what the workers do.
BENCHMARK(BM_EncodePagesOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePagesOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();

// A hand-written main lets the worker count be set before any benchmark runs. Without the variable
// the pool keeps its default; text that is not a number is read by strtoul as 0.
int main(int argc, char** argv) {
    if (const char* w = std::getenv("AC21_BENCH_WORKERS")) platform::set_worker_count(std::strtoul(w, nullptr, 10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
