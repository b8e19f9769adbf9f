#!/bin/sh
# Fuzzes the DXF reader with AFL++: builds the target with afl-g++ (GCC
# instrumentation; the installed clang lacks std::expected and the GCC
# plugin does not load) under AddressSanitizer and UndefinedBehaviorSanitizer
# into build/fuzz, seeds it with the small fixture drawings and runs afl-fuzz
# for the given number of seconds (default 600). Findings land in
# OUTPUT_FOLDER (default build/fuzz/findings_dxf), apart from the DWG
# fuzzer's, so that both can run at once.
#
#   scripts/fuzz_dxf.sh [SECONDS] [OUTPUT_FOLDER]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$root/build/fuzz
out=${2:-$build/findings_dxf}
fixtures=$root/../shared/fixtures/dxf

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
CXX=afl-g++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARK_TESTS=OFF -DTESSARK_FUZZ=ON >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target fuzz_dxf_reader

seeds=$build/seeds_dxf
mkdir -p "$seeds"
for f in "$fixtures"/*.dxf; do
    # Small drawings only: AFL++ works best with seeds of a few kilobytes.
    if [ "$(wc -c <"$f")" -le 20000 ]; then cp "$f" "$seeds/"; fi
done

export AFL_AUTORESUME=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
# As for the DWG fuzzer: allocations above FUZZ_MAX_ALLOC_MB count as crashes.
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=${FUZZ_MAX_ALLOC_MB:-512}:hard_rss_limit_mb=2048"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
status=0
timeout "$seconds" afl-fuzz -i "$seeds" -o "$out" -m none -t 2000 \
    -- "$build/fuzz/fuzz_dxf_reader" @@ || status=$?
[ "$status" -eq 124 ] && status=0  # the run ended at its time limit
crashes=$(find "$out" -path '*/crashes/id*' | wc -l)
echo "crashes: $crashes"
[ "$crashes" -eq 0 ] || status=1
exit $status
