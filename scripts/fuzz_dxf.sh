#!/bin/sh
# Fuzzes the DXF reader with AFL++: builds the target with afl-g++ (GCC
# instrumentation; the installed clang lacks std::expected and the GCC
# plugin does not load) under AddressSanitizer and UndefinedBehaviorSanitizer
# into build/fuzz, seeds it with the small fixture drawings and runs afl-fuzz
# for the given number of seconds (default 600). Findings land in
# build/fuzz/findings.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$root/build/fuzz
fixtures=$root/../shared/fixtures/dxf

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
CXX=afl-g++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARK_TESTS=OFF -DTESSARK_FUZZ=ON >/dev/null
cmake --build "$build" -j4 --target fuzz_dxf_reader

seeds=$build/seeds
mkdir -p "$seeds"
for f in "$fixtures"/*.dxf; do
    # Small drawings only: AFL++ works best with seeds of a few kilobytes.
    if [ "$(wc -c <"$f")" -le 20000 ]; then cp "$f" "$seeds/"; fi
done

export AFL_AUTORESUME=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
status=0
timeout "$seconds" afl-fuzz -i "$seeds" -o "$build/findings" -m none -t 2000 \
    -- "$build/fuzz/fuzz_dxf_reader" @@ || status=$?
[ "$status" -eq 124 ] && status=0  # the run ended at its time limit
crashes=$(find "$build/findings" -path '*/crashes/id*' | wc -l)
echo "crashes: $crashes"
[ "$crashes" -eq 0 ] || status=1
exit $status
