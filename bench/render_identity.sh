#!/usr/bin/env bash
# Renders every corpus take and the demo take in the setups a user runs
# (refinement on and off; the factory program, --calibrate where the take
# begins with a calibration section, --align none), with every output the
# renderer writes, and keeps each run's files, standard output, standard error
# and exit status under OUT. Two such folders, from two builds, compare with
# `diff -r`.
#
#   bench/render_identity.sh RENDERER CORPUS OUT [JOBS]
# RENDERER is a tamborix-render binary (the plug-in beside it is used), CORPUS
# a folder made by tamborix-corpus (its manifest.csv lists the takes).
set -euo pipefail
render=$(realpath "$1")
corpus=$(realpath "$2")
out=$3
jobs=${4:-4}
mkdir -p "$out"
out=$(realpath "$out")

# The full path of a take listed as WAV in PART's folder, or an error.
take_path() {
    for candidate in "$corpus/$1/$(basename "$2")" "$2"; do
        [ -f "$candidate" ] && { realpath "$candidate"; return 0; }
    done
    echo "render_identity.sh: no take $2 (looked in $corpus/$1 too)" >&2
    return 1
}

# One line per run: "name|options" (the take comes last in the options).
runs() {
    # part,take,rate,calibration,strokes,wav,truth,source,kind
    awk -F, 'NR > 1' "$corpus/manifest.csv" | while IFS=, read -r part take _ cal _ wav _; do
        # Each render runs in its own folder: the take by its full path. The
        # manifest's paths are relative to where the corpus was built, and
        # the take lies in the corpus folder under its part.
        wav=$(take_path "$part" "$wav") || exit 1
        for refine in on off; do
            echo "$take-$refine|--refine $refine $wav"
            echo "$take-$refine-noalign|--refine $refine --align none $wav"
            if [ "$(awk -v c="$cal" 'BEGIN { print (c > 0) }')" = 1 ]; then
                echo "$take-$refine-cal|--refine $refine --calibrate $cal $wav"
            fi
        done
    done
    for refine in on off; do
        echo "demo-$refine|--refine $refine --demo"
        echo "demo-$refine-noalign|--refine $refine --align none --demo"
    done
}

list=$(mktemp)
trap 'rm -f "$list"' EXIT
runs >"$list"
export render out
xargs -P "$jobs" -d '\n' -n 1 sh -c '
    name=${1%%|*} options=${1#*|}
    mkdir -p "$out/$name"
    cd "$out/$name"
    # shellcheck disable=SC2086
    "$render" $options -o take.mid --csv notes.csv --json notes.json --events events.csv \
        --automation automation.csv --plot plot.png >stdout.txt 2>stderr.txt
    echo $? >status.txt
' sh <"$list"
echo "$(wc -l <"$list") renders into $out"
