#!/usr/bin/env bash
# Builds the optimised converter and converts the sample drawing into
# build/demo, then says where the five files are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
cmake --build build/release --target qel-dwg -j "$(nproc)" >/dev/null
out="$root/build/demo"
mkdir -p "$out"
set +e
"$root/build/release/qel-dwg/qel-dwg" "$root/samples/grid_plan_ac1021.dwg" "$out"
status=$?
set -e
echo "qel-dwg converted samples/grid_plan_ac1021.dwg (exit code $status):"
for name in qel_r15.dwg qel_r16.dwg qel_r17.dwg qel_r18.dwg qel_r19.dwg; do
  if [ -f "$out/$name" ]; then
    echo "  $out/$name ($(stat -c %s "$out/$name") bytes)"
  else
    echo "  $out/$name (not written)"
  fi
done
echo "Log: ${TMPDIR:-/tmp}/qel_dwg.log"
exit $status
