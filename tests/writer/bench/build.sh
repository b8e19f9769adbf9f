#!/bin/sh
# Builds the writer benchmark natively against a Release build of the library:
#   tests/writer/bench/build.sh && build/bench/write_bench 100000 5
set -e
root=$(cd "$(dirname "$0")/../../.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DTESSARK_TESTS=OFF ${BENCH_CMAKE_ARGS} >/dev/null
cmake --build "$root/build/bench" --target tessark -j${BENCH_JOBS:-3}
g++ -std=c++23 -O2 -DNDEBUG -DFMT_HEADER_ONLY=1 \
    -I"$root/tessark/src" -I"$root/platform/include" -I"$root/build/bench/fmt-include" \
    "$root/tests/writer/bench/write_bench.cc" \
    "$root/build/bench/tessark/libtessark.a" "$root/build/bench/platform/libplatform.a" \
    -lpthread -o "$root/build/bench/write_bench"
