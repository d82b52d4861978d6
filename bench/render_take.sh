#!/usr/bin/env bash
# Renders a 10-minute 44.1 kHz stereo take through tamborix-render and reports
# the wall time, the real-time factor and what the host adds to the plug-in's
# own processing time (the tool measures the time spent inside processReplacing
# and effProcessEvents; everything else is the host's).
#
#   bench/render_take.sh [RUNS]      (default 3 runs; the fastest counts)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
scripts/ensure-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tamborix-render TamborixFREE >/dev/null
tool=build/default/tools/render/tamborix-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The demo take stretched to ten minutes: 7.3 s of calibration, then the groove
# (591 s of playing plus a second of ring-out), written as 32-bit float WAV.
"$tool" --demo --demo-seconds 591 --demo-stereo --write-take "$work/take.wav" --quiet -o "$work/demo.mid" >/dev/null
echo "take: $(du -h "$work/take.wav" | cut -f1) 32-bit float WAV, stereo, 44.1 kHz, 600 s"

measure() {
  local label=$1; shift
  local best=""
  for _ in $(seq "$runs"); do
    local start end line
    start=$(date +%s.%N)
    line=$("$tool" --quiet --timing --calibrate 7.3 "$@" "$work/take.wav" -o "$work/take.mid" 2>&1 >/dev/null | grep '^timing:')
    end=$(date +%s.%N)
    local wall
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best="$wall $line"; fi
  done
  local wall=${best%% *} line=${best#* }
  local plugin host
  plugin=$(echo "$line" | sed -E 's/.*plug-in ([0-9.]+) s;.*/\1/')
  printf '%-26s wall %6.3f s  real-time factor %5.0fx  plug-in %6.3f s  host adds %5.1f%%\n' \
    "$label" "$wall" "$(awk -v w="$wall" 'BEGIN { print 600 / w }')" "$plugin" "$(awk -v w="$wall" -v p="$plugin" 'BEGIN { print 100 * (w - p) / p }')"
}

measure "refine off, align onset" --refine off
measure "refine off, align none" --refine off --align none
measure "default (refine on)"
