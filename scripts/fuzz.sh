#!/usr/bin/env bash
# Fuzzes the DWG reader with AFL++ (GCC plugin, AddressSanitizer and
# UndefinedBehaviorSanitizer) for a given time, with the fixture drawings as
# seed corpus. Not part of CI.
#
#   scripts/fuzz.sh SECONDS [OUTPUT_FOLDER]
#
# Installs the Debian package afl++ when it is missing. Findings land in
# OUTPUT_FOLDER (default build/fuzz/findings): crashes/ (also allocations
# above FUZZ_MAX_ALLOC_MB, default 512) and hangs/ (above FUZZ_TIMEOUT_MS,
# default 2000). Replay one with: build/fuzz/fuzz/read_dwg_fuzz FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:?usage: scripts/fuzz.sh SECONDS [OUTPUT_FOLDER]}
out=${2:-$root/build/fuzz/findings}
fixtures=${TESSARK_FIXTURES_DIR:-$root/../shared/fixtures}

if ! command -v afl-g++-fast >/dev/null 2>&1; then
  echo "installing afl++"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq afl++
fi

# The GCC plugin refuses a compiler whose build differs from the one it was
# made for (Debian's plugin and a point release of g++); then the
# assembler-level instrumentation of afl-g++ is used instead.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' >"$probe/p.cpp"
cc=afl-gcc-fast
cxx=afl-g++-fast
# The plugin's build takes its inputs through shared memory, many per process;
# afl-g++ has no persistent mode and reads one file per run.
flags=-DTESSARK_AFL_PERSISTENT
input_arg=()
if ! "$cxx" -c "$probe/p.cpp" -o "$probe/p.o" >/dev/null 2>&1; then
  echo "afl-g++-fast does not work with this g++; using afl-g++"
  cc=afl-gcc
  cxx=afl-g++
  flags=
  input_arg=(@@)
fi

build=$root/build/fuzz
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 CC=$cc CXX=$cxx \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=$flags" \
  -DTESSARK_TESTS=OFF -DTESSARK_FUZZ=ON >/dev/null
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake --build "$build" --target read_dwg_fuzz -j "${FUZZ_BUILD_JOBS:-3}" >/dev/null
target=$build/fuzz/read_dwg_fuzz

seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
found=0
for f in "$fixtures"/dwg/*.dwg "$fixtures"/damaged/*.dwg "$fixtures"/demo/*.dwg; do
  [ -f "$f" ] || continue
  cp "$f" "$seeds/"
  found=$((found + 1))
done
if [ "$found" -eq 0 ]; then
  echo "no seed drawings under $fixtures" >&2
  exit 1
fi

mkdir -p "$out"
# A resumed run continues the queue of the last one.
input=$seeds
[ -d "$out/default/queue" ] && input=-
export AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=${FUZZ_MAX_ALLOC_MB:-512}:hard_rss_limit_mb=2048"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
afl-fuzz -V "$seconds" -m none -t "${FUZZ_TIMEOUT_MS:-2000}" -i "$input" -o "$out" -- "$target" "${input_arg[@]}" || true

crashes=$(find "$out"/default/crashes -type f -name 'id:*' 2>/dev/null | wc -l)
hangs=$(find "$out"/default/hangs -type f -name 'id:*' 2>/dev/null | wc -l)
echo "fuzzing done: $crashes crash(es), $hangs hang(s) in $out/default"
