// Reads a large buffer of mixed BS, BL, BD and handle values, the mix that
// object records are made of, and reports the bytes decoded per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

using namespace tessark;

namespace {

constexpr int kGroups = 1 << 20;  // each group: one BS, BL, BD and handle

const std::vector<std::uint8_t>& sample() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::mt19937_64 rng(20240613);
        BitWriter w(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
        for (int i = 0; i < kGroups; ++i) {
            const auto pick = rng();
            const std::int16_t shorts[] = {0, 256, static_cast<std::int16_t>(pick % 200 + 1),
                                           static_cast<std::int16_t>(pick >> 16)};
            w.write_bit_short(shorts[pick & 3]);
            const std::int32_t longs[] = {0, static_cast<std::int32_t>(pick % 250 + 1),
                                          static_cast<std::int32_t>(pick >> 20), static_cast<std::int32_t>(pick >> 32)};
            w.write_bit_long(longs[(pick >> 2) & 3]);
            const double doubles[] = {0.0, 1.0, static_cast<double>(pick % 100000) / 7.0, -12.5};
            w.write_bit_double(doubles[(pick >> 4) & 3]);
            const std::uint8_t codes[] = {2, 3, 4, 5, 6, 8, 0xA, 0xC};
            w.write_handle_reference(codes[(pick >> 6) & 7], (pick >> 9) & 0xFFFFF);
        }
        w.align_to_byte();
        return w.buffer();
    }();
    return bytes;
}

void BM_ReadMixedValues(benchmark::State& state) {
    const auto shared = share_bytes(sample());
    for (auto _ : state) {
        BitReader r = new_bit_reader(shared, shared->size(), DwgVersion::AC1018, Encoding::Windows1252);
        // Unsigned, so that the checksum of arbitrary values wraps instead of
        // overflowing.
        std::uint64_t sum = 0;
        double total = 0.0;
        for (int i = 0; i < kGroups; ++i) {
            sum += static_cast<std::uint64_t>(r.read_bit_short());
            sum += static_cast<std::uint64_t>(r.read_bit_long());
            total += r.read_bit_double();
            sum += r.read_handle_reference(0x1000);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(shared->size()));
}
BENCHMARK(BM_ReadMixedValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
