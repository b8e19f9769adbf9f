#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own scratch prefix.
# The program's output goes through a file: Wine's background services, which
# may start with the program and outlive it, would otherwise inherit the
# caller's output pipe and keep CTest waiting for them.
set -u
: "${WINEPREFIX:=${QEL_WINE_PREFIX:-$PWD/wine-prefix}}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
"$wine" "$@" </dev/null >"$out" 2>&1
status=$?
# A failure without a line of output is a program Wine did not start (its
# services, busy with another process of the prefix, can refuse one): one
# more try. A program that did run and failed has printed why.
if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
  sleep 1
  "$wine" "$@" </dev/null >"$out" 2>&1
  status=$?
fi
cat "$out"
rm -f "$out"
exit $status
