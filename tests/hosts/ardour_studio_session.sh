#!/usr/bin/env bash
# A headless Ardour session (dummy audio back end) at 48 kHz loads Tamborix
# Studio with its 31 parameters and takes the latency it declares: its 30 ms
# look-ahead, 1440 samples at that rate.
# usage: ardour_studio_session.sh SCANNER ARDOUR-LUA TamborixStudio.so
set -uo pipefail
scanner=$1
lua=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/host_sandbox.sh" "$3"

report=$(session_report "$scanner" "$lua" "$here/ardour_studio_session.lua")
echo "$report"

expect "$report" '^listed name=Tamborix Studio creator=Corvinthal id=1262637651 audio=2:2 midi=1:1 instrument=false$' \
  "the plug-in list shows Tamborix Studio with 2 inputs, 2 outputs and MIDI output"
expect "$report" '^loaded name=Tamborix Studio parameters=31$' "the session loads it with 31 parameters"
expect "$report" '^parameter 0 InL Scaler$' "the first parameter's name"
expect "$report" '^parameter 30 Debug$' "the last parameter's name"
expect "$report" '^latency insert=1440 track=1440$' "Ardour's latency is the 1440 samples the plug-in declares at 48 kHz"
exit $status
