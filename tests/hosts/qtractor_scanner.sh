#!/usr/bin/env bash
# Qtractor's plug-in scanner reads "VST:path" lines and prints one line per
# plug-in: type|name|audio in:out|MIDI in:out|parameters:…|flags|path|index|ID.
# usage: qtractor_scanner.sh SCANNER PLUGIN.so [NAME UNIQUE-ID]  (Tamborix FREE, KBRW by default)
set -uo pipefail
scanner=$1
want_name=${3:-Tamborix FREE}
want_id=${4:-0x4b425257}
source "$(dirname "$0")/host_sandbox.sh" "$2"

report=$(echo "VST:$plugin" | timeout 60 "$scanner" 2>&1)
echo "$report"

line=$(grep '^VST|' <<<"$report" | head -n 1)
IFS='|' read -r kind name audio midi params flags path index id <<<"$line"
[ "$name" = "$want_name" ] || fail "name '$name'"
[ "$audio" = "2:2" ] || fail "audio inputs:outputs '$audio'"
[ "${midi#*:}" = "1" ] || fail "MIDI inputs:outputs '$midi' has no MIDI output"
[ "${params%%:*}" = "31" ] || fail "parameters '$params'"
[[ ",$flags," == *,GUI,* ]] || fail "flags '$flags' show no editor"
[ "$path" = "$plugin" ] || fail "path '$path'"
[ "$id" = "$want_id" ] || fail "unique ID '$id'"
exit $status
