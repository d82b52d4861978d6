#!/usr/bin/env bash
# Ardour's VST scanner loads the Linux plug-in and lists it. It exits 0 even
# when it fails, so its report and the cache it writes are what count.
# usage: ardour_scanner.sh SCANNER PLUGIN.so [NAME UNIQUE-ID]  (Tamborix FREE, KBRW by default)
set -uo pipefail
scanner=$1
name=${3:-Tamborix FREE}
id=${4:-1262637655}
source "$(dirname "$0")/host_sandbox.sh" "$2"

# The scanner lives in Ardour's library folder and needs that folder's libraries.
export LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
report=$(timeout 60 "$scanner" -v -f "$plugin" 2>&1)
echo "$report"

expect "$report" "Found Plugin: '[A-Z]{4}' $name" "the scanner found no plug-in"
cache=$(sed -n 's/.*Saved VST2 plugin cache to \(.*\)$/\1/p' <<<"$report")
if [ -z "$cache" ] || [ ! -f "$cache" ]; then
  fail "no cache file written"
else
  info=$(cat "$cache")
  expect "$info" " id=\"$id\" " "unique ID $id"
  expect "$info" " name=\"$name\" " "name"
  expect "$info" ' creator="Corvinthal" ' "vendor"
  expect "$info" ' n_inputs="2" ' "2 audio inputs"
  expect "$info" ' n_outputs="2" ' "2 audio outputs"
  expect "$info" ' n_midi_outputs="1" ' "MIDI output"
  expect "$info" ' is_instrument="0" ' "an effect, not an instrument"
  expect "$info" ' has_editor="1"' "an editor"
  expect "$info" ' can_process_replace="1" ' "processReplacing"
  # A cache not newer than the plug-in by a whole second is scanned again.
  [ $(( $(stat -c %Y "$cache") - $(stat -c %Y "$plugin") )) -ge 1 ] || fail "cache not newer than the plug-in"
fi
exit $status
