#!/usr/bin/env bash
# Builds every fuzz harness (fuzz/harnesses) with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer (clang-19, installed by `setup.sh fuzz`),
# makes small seeds from the fixture drawings, and runs each harness for the
# given time, as many at once as there are processors. Not part of CI: CI
# replays the saved findings (tests/fuzz_replay).
#
#   scripts/fuzz.sh SECONDS [OUTPUT_FOLDER]
#
# Each harness runs with a 512 MiB allocation limit, a 2 GiB memory limit
# and a 10-second limit per input (and an input length cap of its own, see
# max_len below); an input past any of them is a finding,
# as are crashes, leaks and failed output checks (the conversion harnesses).
# A harness stops at its first finding (its input is then in the findings
# folder); the others run on.
# Findings land in OUTPUT_FOLDER/<harness>/ (default build/fuzz/findings);
# minimise one with `build/fuzz/fuzz/fuzz_<harness> -minimize_crash=1
# -runs=10000 FILE`, save it under tests/fuzz_replay/findings/<harness>/ and
# fix what it shows. The corpus of each harness stays in build/fuzz/corpus,
# so that a later run goes on from it. The run ends with one line per
# harness: "NAME: N exec/s, E edges, F findings".
#
# FUZZ_HARNESSES (names separated by blanks) runs only those harnesses;
# FUZZ_JOBS caps how many run at once (default: one per processor), and
# FUZZ_BUILD_JOBS the parallel compiles of the build; FUZZ_TRACE_CMP=1 builds
# with the comparison hooks (see below).
#
# Where clang is missing the harnesses are built with AFL++'s afl-g++ (no
# persistent mode, so far slower) and run with afl-fuzz instead.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:?usage: scripts/fuzz.sh SECONDS [OUTPUT_FOLDER]}
build=$root/build/fuzz
findings=${2:-$build/findings}
fixtures=${TESSARK_FIXTURES_DIR:-$root/../shared/fixtures}
harnesses=(dwg_file record_path dxf sat sab compound_file clip_block convert_dwg_file convert_record_path)
if [ -n "${FUZZ_HARNESSES:-}" ]; then
  read -r -a harnesses <<<"$FUZZ_HARNESSES"
fi

bash scripts/setup.sh fuzz || true
if command -v clang++-19 >/dev/null 2>&1; then
  engine=libfuzzer
  flags="-O1 -g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  # Without the comparison hooks by default: in the readers' byte and bit
  # loops they took about a third of each run; the dictionaries give the
  # sentinels, names and codes they would find. FUZZ_TRACE_CMP=1 keeps them
  # (slower runs, mutations guided by the values compared).
  [ "${FUZZ_TRACE_CMP:-0}" = 1 ] || flags="$flags -fno-sanitize-coverage=trace-cmp"
  CC=clang-19 CXX=clang++-19 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=$flags" \
    -DTESSARK_TESTS=OFF -DTESSARK_FUZZ=ON -DTESSARK_LIBFUZZER=ON >/dev/null || exit 1
else
  engine=afl
  command -v afl-g++ >/dev/null 2>&1 || {
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq afl++
  }
  AFL_USE_ASAN=1 AFL_USE_UBSAN=1 CC=afl-gcc CXX=afl-g++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARK_TESTS=OFF -DTESSARK_FUZZ=ON >/dev/null || exit 1
fi
targets=(fuzz_seed_maker)
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}" || exit 1

seeds=$build/seeds
rm -rf "$seeds"
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seed_maker" "$fixtures" "$seeds" || exit 1
# Saved findings seed their harness too: a fix must hold against their
# neighbours.
for h in "${harnesses[@]}"; do
  mkdir -p "$seeds/$h"
  [ -d tests/fuzz_replay/findings/$h ] && cp tests/fuzz_replay/findings/$h/* "$seeds/$h/" 2>/dev/null
done

# The longest input each harness is given; the seed maker makes no record-path
# or DXF seed past it. Longer inputs only add bulk bytes (each run then costs
# more) and reach no new code; corpus entries of earlier runs past it are cut
# to it when read.
max_len() {
  case $1 in
    dwg_file | convert_dwg_file) echo 20480 ;;
    dxf) echo 4096 ;;
    sat) echo 4096 ;;
    record_path | convert_record_path) echo 6144 ;;
    sab) echo 9216 ;;
    compound_file) echo 8192 ;;
    clip_block) echo 2048 ;;
    *) echo 16384 ;;
  esac
}

run_libfuzzer() {
  local h=$1 corpus=$build/corpus/$1 out=$findings/$1
  mkdir -p "$corpus" "$out"
  # Allocation stacks of 3 frames: each allocation records its stack, and
  # the readers allocate often (replay a finding in the test build for whole
  # stacks).
  ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=0:malloc_context_size=3" \
  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1" \
    "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
      -max_len="$(max_len "$h")" \
      -dict="$root/fuzz/dictionaries/$h.dict" -artifact_prefix="$out/" -print_final_stats=1 \
      "$corpus" "$seeds/$h" >"$build/$h.log" 2>&1
  local rate edges found
  rate=$(awk '/stat::average_exec_per_sec:/ {r = $2} END {print r + 0}' "$build/$h.log")
  edges=$(grep -o 'cov: [0-9]*' "$build/$h.log" | tail -1 | awk '{print $2 + 0}')
  found=$(find "$out" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "$h: ${rate:-0} exec/s, ${edges:-0} edges, $found findings" >"$build/$h.summary"
}

run_afl() {
  local h=$1 out=$findings/$1
  mkdir -p "$out"
  AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_AUTORESUME=1 \
  ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=512:hard_rss_limit_mb=2048" \
    afl-fuzz -V "$seconds" -m none -t 10000 -x "$root/fuzz/dictionaries/$h.dict" -i "$seeds/$h" -o "$out" \
      -- "$build/fuzz/fuzz_$h" @@ >"$build/$h.log" 2>&1
  local stats=$out/default/fuzzer_stats rate edges found
  rate=$(awk -F': *' '/^execs_per_sec/ {printf "%d", $2}' "$stats" 2>/dev/null)
  edges=$(awk -F': *' '/^edges_found/ {print $2}' "$stats" 2>/dev/null)
  found=$(find "$out"/default/crashes "$out"/default/hangs -type f -name 'id:*' 2>/dev/null | wc -l)
  echo "$h: ${rate:-0} exec/s, ${edges:-0} edges, $found findings" >"$build/$h.summary"
}

# As many harnesses at once as there are processors.
slots=${FUZZ_JOBS:-$(nproc)}
running=0
for h in "${harnesses[@]}"; do
  if [ "$engine" = libfuzzer ]; then run_libfuzzer "$h" & else run_afl "$h" & fi
  running=$((running + 1))
  if [ "$running" -ge "$slots" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
for h in "${harnesses[@]}"; do cat "$build/$h.summary" 2>/dev/null || echo "$h: 0 exec/s, 0 edges, 0 findings"; done
