#!/usr/bin/env bash
# Builds and runs both test suites: native Linux under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Windows x64 build under Wine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh || exit 1
jobs=$(nproc)
status=0

echo "== native build (ASan + UBSan) =="
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DTESSARK_SANITIZE=ON -DTESSARK_SHARED_LIBS=ON >/dev/null || exit 1
cmake --build build/test -j "$jobs" || exit 1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/test -j "$jobs" --output-on-failure || status=1

echo "== Windows x64 build (mingw-w64, run under Wine) =="
cmake -S . -B build/win -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null || exit 1
cmake --build build/win -j "$jobs" || exit 1
export WINEPREFIX="$root/build/win/wine-prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# Keep one Wine server alive for the whole run so that every test program
# starts quickly; the prefix is created once, before CTest lists the tests.
wineserver -p 2>/dev/null || true
cmake/wine-run.sh wineboot -i >/dev/null 2>&1 || true
ctest --test-dir build/win -j "$jobs" --output-on-failure || status=1
wineserver -k 2>/dev/null || true

if [ $status -eq 0 ]; then echo "all test suites passed"; else echo "test failures"; fi
exit $status
