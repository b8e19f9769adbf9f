// Throughput of the paged-layout compression and of the container's page
// stages. Not part of the test programs (the .cc suffix keeps it out of the
// test glob); build and run it natively, see build.sh beside this file.
//
// Every figure is reported as MB/s and as a fraction of a plain copy of the
// same bytes measured in the same run ("of_copy").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/dwg/container/compressor_ac18.hpp"
#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/decompressor_ac18.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kSectionSize = 8u << 20;
constexpr std::size_t kPage = kAc18DefaultPageSize;

// Object-section-like bytes: record frames with handles, flags, repeated
// layer and style references, doubles, and about a quarter of noise.
Bytes section_data() {
    std::mt19937 rng(42);
    Bytes out;
    out.reserve(kSectionSize);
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
        for (std::uint32_t k = 0; k < 6 + kind * 2; ++k) {
            out.push_back(rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(0x11 * (k % 5)));
        }
        ++handle;
    }
    out.resize(kSectionSize);
    return out;
}

const Bytes& data() {
    static const Bytes d = section_data();
    return d;
}

std::vector<Bytes> compressed_pages() {
    MatchTable table;
    std::vector<Bytes> pages;
    for (std::size_t at = 0; at < data().size(); at += kPage) {
        const std::size_t n = std::min(kPage, data().size() - at);
        pages.push_back(compress_ac18(table, std::span(data()).subspan(at, n)));
    }
    return pages;
}

// Bytes per second of a plain copy of the section, measured once.
double copy_rate() {
    static const double rate = [] {
        Bytes dst(data().size());
        const auto t0 = std::chrono::steady_clock::now();
        const int rounds = 40;
        for (int r = 0; r < rounds; ++r) {
            std::memcpy(dst.data(), data().data(), data().size());
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return static_cast<double>(data().size()) * rounds / s;
    }();
    return rate;
}

void report(benchmark::State& state, double seconds_per_iteration_hint = 0) {
    (void)seconds_per_iteration_hint;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data().size()));
    state.counters["copy_MBps"] = copy_rate() / 1e6;
    // Section bytes per second relative to the copy, filled in per run.
    state.counters["of_copy"] = benchmark::Counter(static_cast<double>(data().size()) / copy_rate(),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Copy(benchmark::State& state) {
    Bytes dst(data().size());
    for (auto _ : state) {
        std::memcpy(dst.data(), data().data(), data().size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

// One core: the pages of the section compressed one after the other.
void BM_CompressPages(benchmark::State& state) {
    MatchTable table;
    std::size_t out_bytes = 0;
    for (auto _ : state) {
        out_bytes = 0;
        for (std::size_t at = 0; at < data().size(); at += kPage) {
            const std::size_t n = std::min(kPage, data().size() - at);
            auto c = compress_ac18(table, std::span(data()).subspan(at, n));
            out_bytes += c.size();
            benchmark::DoNotOptimize(c.data());
        }
    }
    report(state);
    state.counters["ratio"] = static_cast<double>(out_bytes) / static_cast<double>(data().size());
}

void BM_DecompressPages(benchmark::State& state) {
    const auto pages = compressed_pages();
    for (auto _ : state) {
        for (const Bytes& p : pages) {
            auto d = decompress_ac18(p, kPage);
            benchmark::DoNotOptimize(d->data());
        }
    }
    report(state);
}

// The container's page stages on the pool (worker count from AC18_BENCH_WORKERS).
void BM_WriteSectionOnPool(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream out(std::ios::binary);
        out.write(std::string(0x100, '\0').data(), 0x100);
        Ac18ContainerWriter writer = new_ac18_container_writer(DwgVersion::AC1032, 30);
        auto r = add_section_ac18(writer, out, "AcDb:AcDbObjects", data(), true, kAc18DefaultPageSize);
        benchmark::DoNotOptimize(r);
    }
    report(state);
    state.counters["workers"] = static_cast<double>(platform::worker_count());
}

void BM_DecompressPagesOnPool(benchmark::State& state) {
    const auto pages = compressed_pages();
    for (auto _ : state) {
        std::vector<Ac18PageJob> jobs;
        jobs.reserve(pages.size());
        for (std::size_t k = 0; k < pages.size(); ++k) jobs.push_back({k * kPage, pages[k]});
        auto results = decompress_pages_parallel_ac18(std::move(jobs), true, kPage);
        benchmark::DoNotOptimize(results.data());
    }
    report(state);
    state.counters["workers"] = static_cast<double>(platform::worker_count());
}

}  // namespace

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSectionOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecompressPagesOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (const char* w = std::getenv("AC18_BENCH_WORKERS")) platform::set_worker_count(std::strtoul(w, nullptr, 10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
