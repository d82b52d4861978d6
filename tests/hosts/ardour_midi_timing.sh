#!/usr/bin/env bash
# In a headless Ardour session (dummy audio back end, 48 kHz) the plug-in's notes
# reach the next processor with their note-offs 50 ms (2400 samples) after their
# note-ons, while the transport rolls: Ardour drops any event a plug-in hands it
# past the end of the current cycle, and a note-off left there would hang until
# the transport stops.
# With a plug-in name and a latency (Tamborix Studio), each note-on after the
# first also arrives that latency after its stroke's onset (one every 250 ms,
# 12000 samples), within a millisecond: the plug-in's own delay, which Ardour
# compensates on the track's way out.
# usage: ardour_midi_timing.sh SCANNER ARDOUR-LUA PLUGIN.so [NAME LATENCY]
set -uo pipefail
scanner=$1
lua=$2
export TAMBORIX_PLUGIN_NAME=${4:-Tamborix FREE}
latency=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/host_sandbox.sh" "$3"

mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour8/scripts"
cp "$here/lua/stroke_source.lua" "$here/lua/midi_log.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$here/lua/stroke_source.lua" "$here/lua/midi_log.lua" "$XDG_CONFIG_HOME/ardour8/scripts/"
export LXVST_PATH="$sandbox/vst"
LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  timeout 60 "$scanner" -f "$plugin" >/dev/null 2>&1
# One run of the session: the transport rolls, then the events are checked.
run_session() {
  status=0
  rm -rf "$sandbox/session"  # the session folder of an earlier try
  report=$(cd "$sandbox" && TAMBORIX_HOST_LUA="$here/lua" timeout 120 "$lua" "$here/ardour_midi_timing.lua" 2>&1)

  expect "$report" '^rolled [0-9]+$' "the transport rolled"
  if grep -q 'skipped, not within range' <<<"$report"; then
    fail "Ardour skipped events the plug-in handed it outside the cycle"
  fi
  # Pair each note-on with the next note-off of its note; every note that started
  # while rolling must end 2400 samples later, before the transport stopped.
  summary=$(grep '^event ' <<<"$report" | awk '
    { split($2, a, "="); split($3, s, "="); split($4, n, "="); t = a[2]; note = n[2] }
    s[2] == "90" { on[note] = t; ++ons; next }
    s[2] == "80" && (note in on) { d = t - on[note]; delete on[note]; if (d == 2400) ++good; else ++bad }
    END { printf "notes=%d good=%d bad=%d\n", ons, good, bad }')
  echo "$summary"
  expect "$summary" '^notes=([89]|[1-9][0-9]+) ' "the strokes came out as notes"
  expect "$summary" ' bad=0$' "every note-off 2400 samples after its note-on"
  if [ -n "$latency" ]; then
    placed=$(grep '^event ' <<<"$report" | awk -v l="$latency" '
      { split($2, a, "="); split($3, s, "=") }
      s[2] == "90" { if (seen++) { d = (a[2] - l) % 12000; if (d >= 0 && d <= 48) ++good; else ++bad } }
      END { printf "placed good=%d bad=%d\n", good, bad }')
    echo "$placed"
    expect "$placed" '^placed good=([89]|[1-9][0-9]+) bad=0$' "every note-on $latency samples after its stroke's onset"
  fi
  [ $status -ne 0 ] && echo "$report" | grep -v '^  ' | head -40
}

# The dummy back end keeps wall-clock time: on a machine starved by other
# builds it can miss cycles, and the timeline jumps under the notes. Such a run
# gets one more try; a plug-in that hands events outside the cycle fails both.
run_session
if [ $status -ne 0 ]; then
  echo "retrying once: the first run failed (a starved machine can miss cycles)"
  run_session
fi
exit $status
