#!/usr/bin/env bash
# Builds and runs both test suites: native Linux under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows x64 build under Wine.
#
# The native tests run while the Windows build compiles: both phases have
# long stretches where they keep only a few processors busy (the last
# programs linking, the last long tests), so together they finish well
# before the one after the other. The native tests' output is kept in a file
# and printed, whole, once they are done.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh || exit 1
# One job per processor, but no more than the memory holds: a compile of the
# sanitized build takes up to about 2 GiB, and a machine that runs out of
# memory without swap stalls rather than fails.
jobs=$(nproc)
avail_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null)
if [ -n "$avail_kib" ]; then
  by_memory=$(( avail_kib / (2 * 1024 * 1024) ))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
status=0
start=$SECONDS
timings=()

# Ninja starts a program's compiles before the libraries it links are built;
# a build tree made earlier keeps the generator it was made with.
generator_args() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    echo "-G Ninja"
  fi
}

phase_done() {
  timings+=("$(printf '%-34s %4d s' "$1" $(($SECONDS - $2)))")
}

# The native build compiles the library in batches (see TESSARK_UNITY_BUILD):
# unoptimised, a batch takes about a third of the time its sources take apart.
echo "== native build (ASan + UBSan) =="
t=$SECONDS
cmake -S . -B build/test $(generator_args build/test) -DCMAKE_BUILD_TYPE=Debug \
  -DTESSARK_SANITIZE=ON -DTESSARK_SHARED_LIBS=ON -DTESSARK_UNITY_BUILD=ON >/dev/null || exit 1
cmake --build build/test -j "$jobs" || exit 1
phase_done "native build" $t

echo "== native tests (running beside the Windows build; output follows it) =="
native_log="$root/build/test/ctest-output.txt"
native_t=$SECONDS
rm -f "$native_log.status" "$native_log.end"
(
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/test -j "$jobs" --output-on-failure >"$native_log" 2>&1
  echo $? >"$native_log.status"
  echo $SECONDS >"$native_log.end"
) &
native_pid=$!

finish_native_tests() {
  wait "$native_pid"
  echo "== native tests =="
  cat "$native_log"
  local code
  code=$(cat "$native_log.status" 2>/dev/null || echo 1)
  [ "$code" -eq 0 ] || status=1
  timings+=("$(printf '%-34s %4d s' "native tests" $(($(cat "$native_log.end" 2>/dev/null || echo $SECONDS) - native_t)))")
}

echo "== Windows x64 build (mingw-w64, run under Wine) =="
t=$SECONDS
if ! cmake -S . -B build/win $(generator_args build/win) -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null ||
   ! cmake --build build/win -j "$jobs"; then
  finish_native_tests
  echo "Windows build failed"
  exit 1
fi
phase_done "Windows build (beside native tests)" $t
finish_native_tests

echo "== Windows tests =="
t=$SECONDS
export WINEPREFIX="$root/build/win/wine-prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# Keep one Wine server alive for the whole run so that every test program
# starts quickly; the prefix is created once, before CTest lists the tests.
wineserver -p 2>/dev/null || true
cmake/wine-run.sh wineboot -i >/dev/null 2>&1 || true
ctest --test-dir build/win -j "$jobs" --output-on-failure || status=1
wineserver -k 2>/dev/null || true
phase_done "Windows tests" $t

echo "== times =="
printf '%s\n' "${timings[@]}"
printf '%-34s %4d s\n' "total" $(($SECONDS - start))
if [ $status -eq 0 ]; then echo "all test suites passed"; else echo "test failures"; fi
exit $status
