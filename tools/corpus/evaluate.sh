#!/usr/bin/env bash
# Scores tamborix-render on the development corpus: the plug-in's own notes
# (--refine off) beside the refined ones (--refine on). Builds the corpus first
# when it is missing.
#   tools/corpus/evaluate.sh [rotate|tune|test|stream]  (default: rotate)
# rotate: every source (a maker's kits, the sound font, the procedural snares)
#   is left out in turn; each fold's figures are those of the source it left
#   out, and the pooled left-out figures pool every fold. Takes are rendered as
#   a user would: --calibrate where the take begins with a calibration section,
#   the factory program elsewhere; the factory program alone and the fast
#   passages alone follow; then the same pooled left-out figures through the
#   streaming refinement at the default look-ahead (LOOKAHEAD, default 30 ms),
#   the plug-in's own notes streamed in with the take.
# tune|test: the factory program on every take of the part, and --calibrate on
#   its takes with a calibration section.
# stream: the test part through the streaming refinement at each look-ahead
#   (LOOKAHEADS, default "5 10 20 30 40 50" ms), the plug-in's own notes
#   streamed in with the take, beside the plug-in alone and the offline
#   refinement: the factory program, and --calibrate on the calibration takes.
# studio: the test part in a plain host (tamborix-render with its note stages
#   off, so the notes are the plug-in's own, moved back by the latency it
#   reports): Tamborix FREE beside Tamborix Studio, the factory program,
#   --calibrate on the calibration takes, and the two as used (--calibrate
#   where the take has a calibration section, the factory program elsewhere).
# Environment: BUILD (default build/default), CORPUS (default build/corpus),
# JOBS (renderers at once, default 4), KEEP (a folder that keeps the notes
# rendered, one folder per plug-in or refinement and setup).
# The corpus needs hydrogen-drumkits, fluidsynth and fluid-soundfont-gm.
set -euo pipefail
mode=${1:-rotate}
build=${BUILD:-build/default}
corpus=${CORPUS:-build/corpus}
jobs=${JOBS:-4}
render=$build/tools/render/tamborix-render
score=$build/tools/corpus/tamborix-score
[ -f "$corpus/manifest.csv" ] || "$build/tools/corpus/tamborix-corpus" --out "$corpus"
notes=$(mktemp -d)
trap 'rm -rf "$notes"' EXIT

case "$mode" in
rotate) part_filter='' ;;
tune | test) part_filter=$mode ;;
stream | studio) part_filter=test ;;
studio-all) part_filter='' ;;
*) echo "usage: $0 [rotate|tune|test|stream|studio|studio-all]" >&2; exit 2 ;;
esac

# part,take,rate,calibration,strokes,wav,truth,source,kind
mapfile -t rows < <(awk -F, -v p="$part_filter" 'NR > 1 && (p == "" || $1 == p)' "$corpus/manifest.csv")

line() {  # label, then the scorer's options
    local label=$1
    shift
    printf '%-34s ' "$label"
    "$score" --manifest "$corpus/manifest.csv" "$@" | sed 's/^pooled over //'
}

export render notes
if [ "$mode" = studio ] || [ "$mode" = studio-all ]; then
    studio=$build/TamborixStudio.so
    plugins="free studio"
    [ "$mode" = studio-all ] && plugins=studio
    for row in "${rows[@]}"; do
        IFS=, read -r _ take _ cal _ wav _ <<<"$row"
        for plugin in $plugins; do
            echo "$plugin $take 0 $wav"
            if [ "$(awk -v c="$cal" 'BEGIN { print (c > 0) }')" = 1 ]; then echo "$plugin $take $cal $wav"; fi
        done
    done | xargs -P "$jobs" -L 1 sh -c '
        plugin=$1 take=$2 cal=$3 wav=$4
        with=""
        [ "$plugin" = studio ] && with="--plugin '"$studio"'"
        setup=factory calibrate=""
        [ "$cal" = 0 ] || { setup=calibrate; calibrate="--calibrate $cal"; }
        mkdir -p "$notes/$plugin-$setup"
        exec "$render" --quiet $with --refine off --align none $calibrate --csv "$notes/$plugin-$setup/$take.csv" \
            -o /dev/null "$wav" >/dev/null
    ' sh
    # As a user runs it: the calibration takes calibrated, the others as they come.
    for plugin in $plugins; do
        mkdir -p "$notes/$plugin-as-used"
        cp "$notes/$plugin-factory/"*.csv "$notes/$plugin-as-used/"
        cp "$notes/$plugin-calibrate/"*.csv "$notes/$plugin-as-used/" 2>/dev/null || true
    done
    [ -n "${KEEP:-}" ] && mkdir -p "$KEEP" && cp -r "$notes"/*/ "$KEEP/"
    if [ "$mode" = studio-all ]; then
        mapfile -t sources < <(awk -F, 'NR > 1 { print $8 }' "$corpus/manifest.csv" | sort -u)
        echo "Tamborix Studio as used (--calibrate where the take has a calibration section), every take:"
        for s in "${sources[@]}"; do
            line "  $s" --notes "$notes/studio-as-used" --source "$s"
        done
        line "as used, pooled" --notes "$notes/studio-as-used"
        line "factory program, pooled" --notes "$notes/studio-factory"
        line "--calibrate takes, pooled" --notes "$notes/studio-calibrate" --calibration-only
        line "fast passages, pooled" --notes "$notes/studio-as-used" --kind fast
        for part in tune test; do line "$part part, pooled" --notes "$notes/studio-as-used" --part "$part"; done
        exit 0
    fi
    for setup in factory calibrate as-used; do
        only=()
        [ "$setup" = calibrate ] && only=(--calibration-only)
        line "$setup, Tamborix FREE" --notes "$notes/free-$setup" --part test "${only[@]}"
        line "$setup, Tamborix Studio" --notes "$notes/studio-$setup" --part test "${only[@]}"
    done
    exit 0
fi

# One job per take and setup: "refine take calibration wav".
for refine in off on; do
    mkdir -p "$notes/factory-$refine" "$notes/calibrate-$refine" "$notes/as-used-$refine"
    for row in "${rows[@]}"; do
        IFS=, read -r _ take _ cal _ wav _ <<<"$row"
        echo "$refine $take 0 $wav"
        if [ "$(awk -v c="$cal" 'BEGIN { print (c > 0) }')" = 1 ]; then echo "$refine $take $cal $wav"; fi
    done
done | xargs -P "$jobs" -L 1 sh -c '
    refine=$1 take=$2 cal=$3 wav=$4
    if [ "$cal" = 0 ]; then
        exec "$render" --quiet --refine "$refine" --csv "$notes/factory-$refine/$take.csv" \
            -o "$notes/$take-$refine.mid" "$wav" >/dev/null
    fi
    exec "$render" --quiet --refine "$refine" --calibrate "$cal" --csv "$notes/calibrate-$refine/$take.csv" \
        -o "$notes/$take-$refine-cal.mid" "$wav" >/dev/null
' sh

# As a user renders: the calibration section where there is one.
for refine in off on; do
    cp "$notes/factory-$refine"/*.csv "$notes/as-used-$refine/"
    cp "$notes/calibrate-$refine"/*.csv "$notes/as-used-$refine/" 2>/dev/null || true
done

[ -n "${KEEP:-}" ] && mkdir -p "$KEEP" && cp -r "$notes"/*-off "$notes"/*-on "$KEEP/"

if [ "$mode" = stream ]; then
    probe=$build/tools/corpus/tamborix-refine-probe
    for setup in factory calibrate; do
        only=()
        [ "$setup" = calibrate ] && only=(--trust-class --calibration-only)
        line "$setup, the plug-in alone" --notes "$notes/$setup-off" --part test ${only:+--calibration-only}
        printf '%-34s ' "$setup, offline"
        "$probe" "$corpus/manifest.csv" test --plugin-notes="$notes/$setup-off" "${only[@]}" | tail -1 | sed 's/^pooled test: //'
        for ms in ${LOOKAHEADS:-5 10 20 30 40 50}; do
            printf '%-34s ' "$setup, stream $ms ms"
            "$probe" "$corpus/manifest.csv" test --plugin-notes="$notes/$setup-off" "${only[@]}" --stream="$ms" |
                tail -1 | sed 's/^pooled test: //'
        done
    done
    exit 0
fi

if [ "$mode" != rotate ]; then
    for setup in factory calibrate; do
        only=()
        [ "$setup" = calibrate ] && only=(--calibration-only)
        for refine in off on; do
            line "$setup --refine $refine" --notes "$notes/$setup-$refine" --part "$mode" "${only[@]}"
        done
    done
    exit 0
fi

mapfile -t sources < <(awk -F, 'NR > 1 { print $8 }' "$corpus/manifest.csv" | sort -u)
echo "Each source left out in turn (as used: --calibrate where the take has a calibration section):"
for s in "${sources[@]}"; do
    line "  left out: $s" --notes "$notes/as-used-on" --source "$s"
done
echo "Pooled left-out figures:"
for refine in off on; do
    line "as used, --refine $refine" --notes "$notes/as-used-$refine"
    line "factory program, --refine $refine" --notes "$notes/factory-$refine"
    line "--calibrate takes, --refine $refine" --notes "$notes/calibrate-$refine" --calibration-only
    line "fast passages, --refine $refine" --notes "$notes/as-used-$refine" --kind fast
done

# The stream, as a host plays the take: the factory program everywhere, and
# --calibrate (the plug-in's class trusted, the section known) where the take
# has a calibration section.
probe=$build/tools/corpus/tamborix-refine-probe
ahead=${LOOKAHEAD:-30}
mkdir -p "$notes/stream-factory" "$notes/stream-calibrate" "$notes/stream-as-used"
for s in "${sources[@]}"; do
    "$probe" "$corpus/manifest.csv" "$s" --plugin-notes="$notes/factory-off" --stream="$ahead" \
        --notes-out="$notes/stream-factory" >/dev/null
    "$probe" "$corpus/manifest.csv" "$s" --plugin-notes="$notes/calibrate-off" --trust-class --calibration-only \
        --stream="$ahead" --notes-out="$notes/stream-calibrate" >/dev/null
done
cp "$notes/stream-factory"/*.csv "$notes/stream-as-used/"
cp "$notes/stream-calibrate"/*.csv "$notes/stream-as-used/" 2>/dev/null || true
echo "Pooled left-out figures, the streaming refinement at $ahead ms:"
for s in "${sources[@]}"; do
    line "  left out: $s" --notes "$notes/stream-as-used" --source "$s"
done
line "as used, stream" --notes "$notes/stream-as-used"
line "factory program, stream" --notes "$notes/stream-factory"
line "--calibrate takes, stream" --notes "$notes/stream-calibrate" --calibration-only
line "fast passages, stream" --notes "$notes/stream-as-used" --kind fast
