// Time per record of closing object records: joining the three streams
// into the section, the size prefix and the CRC. Not a test; build it
// like write_bench.cc (see build.sh) and run framing_bench.
#include <benchmark/benchmark.h>

#include <random>

#include "document/document.hpp"
#include "io/dwg/sections/object_writer.hpp"

using namespace tessark;

namespace {

// Records of about the size of lines and texts: 250-400 data bits, for
// families with a string stream 0-200 string bits, 30-60 handle bits.
void BM_FinishRecords(benchmark::State& state) {
    const auto version = static_cast<DwgVersion>(state.range(0));
    Document doc = new_document();
    doc.version = version;
    auto made = new_object_writer(doc);
    if (!made) {
        state.SkipWithError("no writer");
        return;
    }
    ObjectWriter& w = *made;
    constexpr int kRecords = 10000;
    std::mt19937 rng(4);
    std::vector<std::uint8_t> noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    for (auto _ : state) {
        w.output.clear();
        w.map_entries.clear();
        w.written_handles = FlatHandleSet{};
        w.written_handles.cover(0x1000 + kRecords);
        Handle handle = 0x1000;
        for (int i = 0; i < kRecords; ++i) {
            const std::size_t at = static_cast<std::size_t>(i * 37) % 3000;
            w.streams.data.write_object_type(19);
            w.streams.reserve_size_field();
            w.streams.data.write_bits(0b101, 3);
            w.streams.data.write_raw_bytes(std::span(noise).subspan(at, 30 + i % 16));
            if (w.streams.separate_strings && i % 3 == 0) w.streams.strings.write_raw_bytes(std::span(noise).subspan(at, 4 + i % 20));
            w.streams.handles.write_bits(0b11, 2);
            w.streams.handles.write_raw_bytes(std::span(noise).subspan(at + 7, 4 + i % 4));
            finish_object_record(w, handle++);
        }
        benchmark::DoNotOptimize(w.output.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

}  // namespace

BENCHMARK(BM_FinishRecords)
    ->Arg(static_cast<int>(DwgVersion::AC1015))
    ->Arg(static_cast<int>(DwgVersion::AC1018))
    ->Arg(static_cast<int>(DwgVersion::AC1021))
    ->Arg(static_cast<int>(DwgVersion::AC1027));

BENCHMARK_MAIN();
