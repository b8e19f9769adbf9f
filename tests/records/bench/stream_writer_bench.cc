// Throughput of what the record writer builds on: the bit writer on the
// mix of values that object records are made of (each record written into
// the same cleared streams and joined, as the objects section does), and
// the three compressors on the objects section of the largest fixture
// drawing. Not a test; run by hand:
//   bench_stream_writer [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_fixture.hpp"
#include "io/dwg/container/compressor_ac18.hpp"
#include "io/dwg/container/compressor_ac21.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/image/deflate.hpp"

using namespace tessark;

namespace {

constexpr int kRecords = 4096;
constexpr int kGroupsPerRecord = 24;  // each group: a BS, BL, BD, RD, text bit and handle

struct Values {
    std::vector<std::int16_t> shorts;
    std::vector<std::int32_t> longs;
    std::vector<double> doubles;
    std::vector<std::uint64_t> handles;
};

const Values& values() {
    static const Values v = [] {
        Values out;
        std::mt19937_64 rng(20240613);
        for (int i = 0; i < kRecords * kGroupsPerRecord; ++i) {
            const auto pick = rng();
            const std::int16_t shorts[] = {0, 256, static_cast<std::int16_t>(pick % 200 + 1),
                                           static_cast<std::int16_t>(pick >> 16)};
            out.shorts.push_back(shorts[pick & 3]);
            const std::int32_t longs[] = {0, static_cast<std::int32_t>(pick % 250 + 1),
                                          static_cast<std::int32_t>(pick >> 20), static_cast<std::int32_t>(pick >> 32)};
            out.longs.push_back(longs[(pick >> 2) & 3]);
            const double doubles[] = {0.0, 1.0, static_cast<double>(pick % 100000) / 7.0, -12.5};
            out.doubles.push_back(doubles[(pick >> 4) & 3]);
            out.handles.push_back((pick >> 9) & 0xFFFFF);
        }
        return out;
    }();
    return v;
}

void BM_WriteRecords(benchmark::State& state) {
    const Values& v = values();
    MergedStreamWriter w(FormatFamily::AC21, DwgVersion::AC1021, Encoding::Utf16LE);
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{kRecords} * kGroupsPerRecord * 32);
    for (auto _ : state) {
        out.clear();
        std::size_t at = 0;
        for (int r = 0; r < kRecords; ++r) {
            w.clear();
            w.reserve_size_field();
            for (int g = 0; g < kGroupsPerRecord; ++g, ++at) {
                w.data.write_bit_short(v.shorts[at]);
                w.data.write_bit_long(v.longs[at]);
                w.data.write_bit_double(v.doubles[at]);
                w.data.write_raw_double(v.doubles[at]);
                w.data.write_bit(g & 1);
                w.handles.write_handle_reference(5, v.handles[at]);
            }
            w.strings.write_text("LAYER-0");
            (void)w.close_streams();
            w.append_joined(out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out.size()));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteRecords);

// The objects section of the largest fixture drawing written as AC1018: the
// kind of bytes the container compresses.
const std::vector<std::uint8_t>& objects_section() {
    static const std::vector<std::uint8_t> bytes = [] {
        const Document doc =
            read_fixture(std::string(TESSARK_FIXTURES_DIR) + "/real-faults/ac1032_dynblocks_large_acad2018.dwg");
        return write_objects_section(doc, DwgVersion::AC1018).objects;
    }();
    return bytes;
}

// Pages of the AC1018 container's size, one match table for all of them.
void BM_CompressAc18(benchmark::State& state) {
    const auto& in = objects_section();
    constexpr std::size_t kPage = 0x7400;
    MatchTable table;
    std::size_t out_bytes = 0;
    for (auto _ : state) {
        out_bytes = 0;
        for (std::size_t at = 0; at < in.size(); at += kPage)
            out_bytes += compress_ac18(table, std::span(in).subspan(at, std::min(kPage, in.size() - at))).size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
    state.counters["ratio"] = static_cast<double>(out_bytes) / static_cast<double>(in.size());
}
BENCHMARK(BM_CompressAc18)->Unit(benchmark::kMillisecond);

void BM_CompressAc21(benchmark::State& state) {
    const auto& in = objects_section();
    constexpr std::size_t kPage = 0x7400;
    std::size_t out_bytes = 0;
    for (auto _ : state) {
        out_bytes = 0;
        for (std::size_t at = 0; at < in.size(); at += kPage)
            out_bytes += compress_ac21(std::span(in).subspan(at, std::min(kPage, in.size() - at))).size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
    state.counters["ratio"] = static_cast<double>(out_bytes) / static_cast<double>(in.size());
}
BENCHMARK(BM_CompressAc21)->Unit(benchmark::kMillisecond);

// A preview-like image: rows of flat colour with a few lines across.
void BM_ZlibPreview(benchmark::State& state) {
    std::vector<std::uint8_t> image(std::size_t{256} * 3 * 256);
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256 * 3; ++x) image[y * 768 + x] = (x / 3 + y) % 37 == 0 ? 0xFF : 0x21;
    std::size_t out_bytes = 0;
    for (auto _ : state) out_bytes = zlib_compress(image).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
    state.counters["ratio"] = static_cast<double>(out_bytes) / static_cast<double>(image.size());
}
BENCHMARK(BM_ZlibPreview)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
