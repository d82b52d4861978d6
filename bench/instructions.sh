#!/usr/bin/env bash
# Instructions per sample inside Tamborix FREE's processReplacing, counted by
# callgrind on one row of peer_speed_bench (one run, without the peer): the
# steady measure where wall-clock figures swing with the machine's load.
#   bench/instructions.sh [TAKE] [off|on] [SECONDS]
#   bench/instructions.sh "recorded take" off 60
# TAKE is a row name of peer_speed_bench ("silence", "noise -50 dBFS", "dense
# strokes", "recorded take", "recorded, Auto Input on"); SECONDS the recorded
# take's length (60 by default: valgrind is slow). PLUGIN=FILE counts another
# build of the plug-in (an older one, say).
set -euo pipefail
take=${1:-recorded take}
debug=${2:-off}
seconds=${3:-60}
bench=build/default/bench/peer_speed_bench
[ -x "$bench" ] || { echo "no $bench (build the default preset first)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/cg" --toggle-collect='AGain::processReplacing*' \
  "$bench" --runs 1 --peer none --seconds "$seconds" --take "$take" --debug "$debug" \
  ${PLUGIN:+--plugin "$PLUGIN"} >"$work/log" 2>"$work/err"
samples=$(sed -n 's/^samples per run: //p' "$work/log")
[ -n "$samples" ] || { echo "no such take: $take" >&2; exit 1; }
instructions=$(awk '/^summary:/ {print $2}' "$work/cg")
awk -v ir="$instructions" -v n="$samples" -v t="$take" -v d="$debug" \
  'BEGIN { printf "%s, Debug %s: %.1f instructions per sample\n", t, d, ir / n }'
