#!/bin/sh
# Builds the conversion benchmark natively against a Release build of the
# library and the converter, and runs it with:
#   tests/conversion/bench/build.sh && build/bench/conversion_bench
# (options at the top of conversion_bench.cc; e.g. --cases 1e5 --workers 1,8).
# The same build folder holds the Release qel-dwg, for timing the program:
#   build/bench/conversion_bench --generate /tmp/drawings
#   build/bench/qel-dwg/qel-dwg --check /tmp/drawings/mixed_1e5_ac1027.dwg
set -e
root=$(cd "$(dirname "$0")/../../.." && pwd)
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DTESSARK_TESTS=OFF ${BENCH_CMAKE_ARGS} >/dev/null
cmake --build "$root/build/bench" --target tessark qel_dwg_lib qel-dwg -j${BENCH_JOBS:-3}
g++ -std=c++23 -O2 -DNDEBUG -DFMT_HEADER_ONLY=1 -DTESSARK_FIXTURES_DIR="\"$(cd "$root/../shared/fixtures" && pwd)\"" \
    -DTESSARK_SOURCE_DIR="\"$root\"" \
    -I"$root/tessark/src" -I"$root/platform/include" -I"$root/build/bench/fmt-include" -I"$root/qel-dwg/src" \
    -I"$root/tests" \
    "$root/tests/conversion/bench/conversion_bench.cc" \
    "$root/build/bench/qel-dwg/libqel_dwg_lib.a" \
    "$root/build/bench/tessark/libtessark.a" "$root/build/bench/platform/libplatform.a" \
    -lpthread -o "$root/build/bench/conversion_bench"
