#!/usr/bin/env bash
# Ardour on JACK (a private jackd with its dummy driver, 44.1 kHz): the track's
# MIDI output port is read through a JACK MIDI port, so an event that JACK
# refuses (it takes no event earlier than the last one of a cycle, and Ardour
# then logs "write failed, dropped event") is missing there. Strokes 48 ms
# apart put each note-off in the cycle of a later note-on. The same take runs
# at 1024 and 256 frames, Debug off and on; every event the plug-in handed
# Ardour must come out of JACK, with no "dropped event", and every trigger
# note-off 2205 samples after its note-on.
# usage: ardour_jack.sh SCANNER ARDOUR-LUA JACKD JACK_MIDI_DUMP JACK_LSP PLUGIN.so
set -uo pipefail
scanner=$1
lua=$2
jackd=$3
midi_dump=$4
jack_lsp=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/host_sandbox.sh" "$6"

jack_pid=
dump_pid=
stop_jack() {
  [ -n "$dump_pid" ] && kill "$dump_pid" 2>/dev/null && wait "$dump_pid" 2>/dev/null
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  dump_pid= jack_pid=
}
trap 'stop_jack; rm -rf "$sandbox"' EXIT

# waits up to 10 s for a port whose name matches PATTERN on our server
wait_for_port() {
  for _ in $(seq 100); do
    "$jack_lsp" 2>/dev/null | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour8/scripts"
cp "$here/lua/stroke_source.lua" "$here/lua/midi_log.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$here/lua/stroke_source.lua" "$here/lua/midi_log.lua" "$XDG_CONFIG_HOME/ardour8/scripts/"
export LXVST_PATH="$sandbox/vst"
LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  timeout 60 "$scanner" -f "$plugin" >/dev/null 2>&1

# A server name of our own: parallel runs and a user's JACK stay apart.
export JACK_DEFAULT_SERVER="tamborix-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
export TAMBORIX_SPACING_MS=48 TAMBORIX_SECONDS=4 TAMBORIX_MIDI_SINK="tamborix-sink:input"

# One take: PERIOD DEBUG. Sets status.
run_take() {
  local period=$1 debug=$2 what="$1 frames, Debug $([ "$2" = 1 ] && echo on || echo off)"
  status=0
  stop_jack
  rm -rf "$sandbox/session" "$sandbox/dump.txt"
  "$jackd" -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p "$period" >"$sandbox/jackd.log" 2>&1 &
  jack_pid=$!
  if ! wait_for_port '^system:playback_1$'; then
    fail "$what: the JACK server did not start"
    tail -5 "$sandbox/jackd.log"
    return
  fi
  "$midi_dump" -a tamborix-sink >"$sandbox/dump.txt" 2>&1 &
  dump_pid=$!
  if ! wait_for_port "^$TAMBORIX_MIDI_SINK\$"; then
    fail "$what: the JACK MIDI sink did not start"
    return
  fi
  report=$(cd "$sandbox" && TAMBORIX_DEBUG=$debug TAMBORIX_HOST_LUA="$here/lua" timeout 120 "$lua" "$here/ardour_jack.lua" 2>&1)
  sleep 0.2
  stop_jack

  expect "$report" "^engine backend=JACK block=$period rate=44100\$" "$what: Ardour ran on JACK"
  expect "$report" "^connected .*=0\$" "$what: the track's MIDI output reached the sink"
  if grep -qi 'dropped event' <<<"$report"; then
    fail "$what: Ardour dropped $(grep -ci 'dropped event' <<<"$report") events JACK refused"
  fi
  # What the plug-in handed Ardour, and what came out of JACK, as "status note" lines.
  handed=$(grep '^event ' <<<"$report" | sed -E 's/.*status=([0-9a-f]+) note=([0-9]+).*/\1 \2/' |
    awk '{ printf "%s %02x\n", $1, $2 }' | sort)
  received=$(awk '/note o/ { print $2, $3 }' "$sandbox/dump.txt" | sort)
  ons=$(grep -cE '^90 2[56]$' <<<"$handed")
  echo "$what: $(wc -l <<<"$handed") events handed over ($ons trigger notes), $(grep -c . <<<"$received") out of JACK"
  [ "$ons" -ge 60 ] || fail "$what: the strokes came out as $ons notes (looked for 60 or more)"
  [ "$handed" = "$received" ] || fail "$what: JACK did not pass every event the plug-in handed Ardour"
  # Each trigger note-on with the next note-off of its note: 2205 samples apart.
  timing=$(awk '/note o/ && ($3 == "25" || $3 == "26") {
      t = $1 + 0; key = $3
      if ($2 == "90") { on[key, n[key]++] = t } else { d = t - on[key, m[key]++]; if (d == 2205) ++good; else ++bad }
    } END { printf "good=%d bad=%d\n", good, bad }' "$sandbox/dump.txt")
  expect "$timing" ' bad=0$' "$what: every trigger note-off 2205 samples after its note-on ($timing)"
  [ $status -ne 0 ] && grep -v '^event ' <<<"$report" | head -20
}

# A starved machine can make the dummy driver miss cycles, or starve Ardour's
# start: a failed take gets one more try. A plug-in whose events JACK refuses
# fails both.
overall=0
for take in "1024 0" "1024 1" "256 0" "256 1"; do
  run_take $take
  if [ $status -ne 0 ]; then
    echo "retrying once: the first run failed (a starved machine can miss cycles)"
    run_take $take
  fi
  [ $status -ne 0 ] && overall=1
done
exit $overall
