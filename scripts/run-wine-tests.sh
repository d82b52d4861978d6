#!/usr/bin/env bash
# Runs the cross-compiled tests (ctest preset mingw) under Wine in a fresh,
# throwaway prefix whose server stays up for the whole run, on a private X
# display when there is none (the window tests need one).
#   run-wine-tests.sh PREFIX [ctest options...]
set -uo pipefail
prefix=$1
shift
if [ -z "${DISPLAY:-}" ] && [ -z "${TAMBORIX_UNDER_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
  export TAMBORIX_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$prefix" "$@"
fi

rm -rf "$prefix" "$prefix.lock"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all
here=$(cd "$(dirname "$0")" && pwd)
wineserver -p || true
"$here/wine-run.sh" --prefix-only
# A Wine process now and then fails to start under a loaded machine (no output,
# a hundredth of a second): such a test gets up to two more tries. A test that
# really fails fails every try.
ctest --preset mingw --repeat until-pass:3 "$@"
status=$?
wineserver -k 2>/dev/null
exit $status
