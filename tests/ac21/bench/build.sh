#!/bin/sh
# Builds the benchmark natively against a Release build of the library:
#   tests/ac21/bench/build.sh && build/bench/ac21_bench
#   AC21_BENCH_WORKERS=1 build/bench/ac21_bench   (one pool worker)
set -e
root=$(cd "$(dirname "$0")/../../.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DTESSARK_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" --target tessark -j3
g++ -std=c++23 -O2 -DNDEBUG -DFMT_HEADER_ONLY=1 -I"$root/tessark/src" -I"$root/platform/include" \
    -I"$root/build/bench/fmt-include" "$root/tests/ac21/bench/ac21_bench.cc" \
    "$root/build/bench/tessark/libtessark.a" "$root/build/bench/platform/libplatform.a" \
    -lbenchmark -lpthread -o "$root/build/bench/ac21_bench"
