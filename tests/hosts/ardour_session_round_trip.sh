#!/usr/bin/env bash
# A saved Ardour project comes back as it was saved: a headless session (dummy
# back end) sets several parameters, presses Reset and Save Default once, is
# saved, closed and opened again; every parameter as the plug-in reports it
# must read the same, and the defaults file must not be written again. A host
# saves the last value it was told for the two buttons, so a button the
# plug-in left pressed would reset everything, or save again, on reopening.
# The machine-wide data folder (/var/tmp) is replaced by an empty throwaway
# folder in a mount namespace of the session's own; without the right to make
# one the test is skipped.
# usage: ardour_session_round_trip.sh SCANNER ARDOUR-LUA PLUGIN.so
set -uo pipefail
scanner=$1
lua=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/host_sandbox.sh" "$3"

mkdir -p "$sandbox/probe"
if ! unshare --mount --propagation private sh -c 'mount --bind "$0" /var/tmp' "$sandbox/probe" 2>/dev/null; then
  echo "skipped: no mount namespace (needs root), so the defaults file cannot be kept out of /var/tmp"
  exit 77
fi

export LXVST_PATH="$sandbox/vst"
LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  timeout 60 "$scanner" -f "$plugin" >/dev/null 2>&1

run_session() {
  status=0
  rm -rf "$sandbox/session" "$sandbox/machine"
  mkdir -p "$sandbox/machine"
  report=$(cd "$sandbox" && timeout 150 unshare --mount --propagation private \
    sh -c 'mount --bind "$0" /var/tmp && exec "$1" "$2"' "$sandbox/machine" "$lua" \
    "$here/ardour_session_round_trip.lua" 2>&1)
  expect "$report" '^after reset auto=1 hitmin=0\.000000$' "Reset brought Auto Input and hit min back"
  expect "$report" '^defaults written=true$' "Save Default wrote the defaults file"
  saved=$(grep '^saved ' <<<"$report" | cut -d' ' -f2-)
  reopened=$(grep '^reopened ' <<<"$report" | cut -d' ' -f2-)
  [ "$(grep -c . <<<"$saved")" -eq 31 ] || fail "the plug-in reported 31 parameters before saving"
  if [ "$saved" != "$reopened" ]; then
    fail "the reopened session's parameters differ from the saved ones (index, saved, reopened):"
    paste -d' ' <(echo "$saved") <(echo "$reopened") | awk '$2 != $4 { print $1, $2, $4 }' | head -31
  fi
  expect "$report" '^defaults written again=false$' "the reopened session did not write the defaults file"
  [ $status -ne 0 ] && grep -v '^saved \|^reopened ' <<<"$report" | head -20
}

# A starved machine can leave the dummy back end without cycles in the short
# waits: a failed run gets one more try in a fresh folder. A plug-in that
# leaves a button pressed fails both.
run_session
if [ $status -ne 0 ]; then
  echo "retrying once: the first run failed (a starved machine can miss cycles)"
  run_session
fi
[ $status -eq 0 ] && echo "every parameter came back as saved; the defaults file was not written again"
exit $status
