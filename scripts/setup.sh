#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# "native" installs only what the Linux build of the programs needs; "fuzz"
# what scripts/fuzz.sh needs (clang with libFuzzer and the sanitizers'
# runtimes), which neither the tests nor the demo use.
packages=(g++ cmake make libfmt-dev)
case "${1:-all}" in
  native) ;;
  fuzz) packages+=(ninja-build clang-19 libclang-rt-19-dev) ;;
  *) packages+=(ninja-build googletest libgtest-dev libbenchmark-dev g++-mingw-w64-x86-64-posix wine64 unicode-data) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
