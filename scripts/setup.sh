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
# The interop test runs the independent readers of ../shared/tools/interop:
# they need Node 18 or later, and a DXF input the system Python with ezdxf.
# A Node installed some other way serves as well as Debian's.
if [ "${1:-all}" = all ]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  /usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1 || missing+=(python3-ezdxf)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
if [ "${1:-all}" = all ]; then
  node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
  if [ "$node_major" -lt 18 ]; then
    echo "node $(node --version 2>/dev/null || echo missing): the interop test needs Node 18 or later" >&2
    exit 1
  fi
fi
