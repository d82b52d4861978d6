#!/usr/bin/env bash
# Scores tamborix-render on a part of the development corpus: the plug-in's own
# notes (--refine off) beside the refined ones (--refine on), with the factory
# program on every take and with --calibrate on the takes that begin with a
# calibration section. Builds the corpus first when it is missing.
#   tools/corpus/evaluate.sh [tune|test]        (default: test)
# Environment: BUILD (default build/default), CORPUS (default build/corpus).
set -euo pipefail
part=${1:-test}
build=${BUILD:-build/default}
corpus=${CORPUS:-build/corpus}
render=$build/tools/render/tamborix-render
score=$build/tools/corpus/tamborix-score
[ -f "$corpus/manifest.csv" ] || "$build/tools/corpus/tamborix-corpus" --out "$corpus"
notes=$(mktemp -d)
trap 'rm -rf "$notes"' EXIT

# part,take,rate,calibration,strokes,wav,truth
mapfile -t rows < <(awk -F, -v p="$part" 'NR > 1 && $1 == p' "$corpus/manifest.csv")
for refine in off on; do
    mkdir -p "$notes/factory-$refine" "$notes/calibrate-$refine"
    wavs=()
    for row in "${rows[@]}"; do wavs+=("$(cut -d, -f6 <<<"$row")"); done
    "$render" --quiet --refine "$refine" --csv "$notes/factory-$refine/%.csv" "${wavs[@]}" >/dev/null
    for row in "${rows[@]}"; do
        IFS=, read -r _ take _ cal _ wav _ <<<"$row"
        [ "$(awk -v c="$cal" 'BEGIN { print (c > 0) }')" = 1 ] || continue
        "$render" --quiet --refine "$refine" --calibrate "$cal" --csv "$notes/calibrate-$refine/$take.csv" \
            -o "$notes/$take.mid" "$wav" >/dev/null
    done
done
for setup in factory calibrate; do
    only=()
    [ "$setup" = calibrate ] && only=(--calibration-only)
    for refine in off on; do
        printf '%-10s --refine %-3s ' "$setup" "$refine"
        "$score" --manifest "$corpus/manifest.csv" --notes "$notes/$setup-$refine" --part "$part" "${only[@]}"
    done
done
