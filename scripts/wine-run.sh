#!/usr/bin/env bash
# Runs a Windows program under Wine, bounded in time, quiet, in a throwaway
# prefix: $WINEPREFIX if set, else a folder next to the program's build tree.
# The first run creates the prefix (a few seconds); later runs reuse it.
#   wine-run.sh PROGRAM.exe ARGS...   runs the program
#   wine-run.sh --prefix-only         only creates the prefix
set -euo pipefail

if [ -z "${WINEPREFIX:-}" ] && [ "${1:-}" != --prefix-only ]; then
  build_dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$build_dir" != / ] && [ ! -f "$build_dir/CMakeCache.txt" ]; do build_dir=$(dirname "$build_dir"); done
  [ "$build_dir" = / ] && build_dir=$(cd "$(dirname "$1")" && pwd)
  export WINEPREFIX="$build_dir/wine-prefix"
fi
export WINEDEBUG=-all
# No Mono or Gecko install prompts while the prefix is created.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# (A running server writes the registry files late: our own mark says ready.)
ready="$WINEPREFIX/.tamborix-prefix-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  # Several tests may start at once: one of them creates the prefix.
  (
    flock 9
    if [ ! -f "$ready" ]; then
      timeout 120 wineboot -i >/dev/null 2>&1
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

[ "${1:-}" = --prefix-only ] && exit 0

# Listing a test program's tests runs it once before any test: a Wine process
# that fails to start on a loaded machine (no output at all) would lose every
# test of that program, so the listing gets up to two more tries. A listing
# always prints the program's test names, so an empty one never succeeded.
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then
    for try in 1 2 3; do
      status=0
      listing=$(timeout "${TAMBORIX_WINE_TIMEOUT:-300}" wine "$@") || status=$?
      if [ "$status" = 0 ] && [ -n "$listing" ]; then break; fi
    done
    [ -n "$listing" ] && printf '%s\n' "$listing"
    exit "$status"
  fi
done
exec timeout "${TAMBORIX_WINE_TIMEOUT:-300}" wine "$@"
