#!/usr/bin/env bash
# Peak resident memory of tamborix-render on a 2-hour 44.1 kHz stereo take
# (the demo take stretched, 32-bit float WAV, 2.5 GB on disk), with the default
# stages and with the refinement off. The goal is below 400 MB.
#
#   bench/render_memory.sh [MINUTES]     (default 120)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-120}
scripts/ensure-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tamborix-render TamborixFREE >/dev/null
tool=$PWD/build/default/tools/render/tamborix-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 7.3 s of calibration, then the groove, then a second of ring-out.
play=$(awk -v m="$minutes" 'BEGIN { print m * 60 - 8.3 }')
"$tool" --demo --demo-seconds "$play" --demo-stereo --write-take "$work/take.wav" --quiet -o "$work/demo.mid" >/dev/null
echo "take: $(du -h "$work/take.wav" | cut -f1) 32-bit float WAV, stereo, 44.1 kHz, $minutes min"

# The peak resident set of the child, as the kernel counted it (getrusage),
# and the wall time of the whole run.
peak() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024, "%.1f" % (time.monotonic() - start))
PY
}

for stages in "default" "--refine off"; do
  args=()
  [ "$stages" = default ] || read -r -a args <<<"$stages"
  read -r mb seconds < <(peak "$tool" --quiet --calibrate 7.3 "${args[@]}" "$work/take.wav" -o "$work/take.mid")
  printf '%-14s peak resident memory %5d MB (goal: below 400 MB), %s s\n' "$stages" "$mb" "$seconds"
done
