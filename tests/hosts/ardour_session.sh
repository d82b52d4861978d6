#!/usr/bin/env bash
# A headless Ardour session (dummy audio back end) finds the plug-in through
# LXVST_PATH, adds it to the session and reads its parameters. A session only
# reads the scanner's cache, so the scanner runs first, as Ardour runs it when
# asked to look for new plug-ins.
# usage: ardour_session.sh SCANNER ARDOUR-LUA PLUGIN.so
set -uo pipefail
scanner=$1
lua=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/host_sandbox.sh" "$3"

report=$(session_report "$scanner" "$lua" "$here/ardour_session.lua")
echo "$report"

expect "$report" '^listed name=Tamborix FREE creator=Corvinthal id=1262637655 audio=2:2 midi=1:1 instrument=false$' \
  "the plug-in list shows the plug-in with 2 inputs, 2 outputs and MIDI output"
expect "$report" '^loaded name=Tamborix FREE parameters=31$' "the session loads it with 31 parameters"
expect "$report" '^parameter 0 InL Scaler$' "the first parameter's name"
expect "$report" '^parameter 30 Debug$' "the last parameter's name"
exit $status
