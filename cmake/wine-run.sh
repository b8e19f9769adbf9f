#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own scratch prefix.
set -u
: "${WINEPREFIX:=${QEL_WINE_PREFIX:-$PWD/wine-prefix}}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
exec "$wine" "$@"
