#!/usr/bin/env bash
# Leave-one-source-out tuning of refinement constants. For every source in
# turn, the grid's setting that scores best on all the other sources (pooled
# F, then class accuracy) is chosen and scored on the source left out; the
# pooled left-out figures show what tuning on other kits is worth on a kit
# never heard. Takes are scored as a user renders them: --calibrate where the
# take begins with a calibration section, the factory program elsewhere.
#   tools/corpus/rotate_tune.sh NAME=V1,V2,... [NAME=V1,V2,...]
# e.g. tools/corpus/rotate_tune.sh addStrength=19,21,23 keepStrength=15,17
# Environment: BUILD (default build/default), CORPUS (default build/corpus),
# JOBS (default 4), STREAM (a look-ahead in ms: score the streaming refinement
# at that look-ahead in place of the offline one).
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
build=${BUILD:-build/default}
corpus=${CORPUS:-build/corpus}
jobs=${JOBS:-4}
render=$build/tools/render/tamborix-render
probe=$build/tools/corpus/tamborix-refine-probe
manifest=$corpus/manifest.csv
[ -f "$manifest" ] || "$build/tools/corpus/tamborix-corpus" --out "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The plug-in's own notes, once: the factory program, and --calibrate.
mkdir -p "$work/factory" "$work/calibrate"
awk -F, 'NR > 1 { print $2, $4, $6 }' "$manifest" | while read -r take cal wav; do
    echo "$take 0 $wav"
    if [ "$(awk -v c="$cal" 'BEGIN { print (c > 0) }')" = 1 ]; then echo "$take $cal $wav"; fi
done | W=$work R=$render xargs -P "$jobs" -L 1 sh -c '
    if [ "$2" = 0 ]; then exec "$R" --quiet --refine off --csv "$W/factory/$1.csv" -o "$W/$1.mid" "$3" >/dev/null; fi
    exec "$R" --quiet --refine off --calibrate "$2" --csv "$W/calibrate/$1.csv" -o "$W/$1-cal.mid" "$3" >/dev/null
' sh

# Every setting of the grid: the cartesian product of the NAME=V,... lists.
settings=("")
for arg in "$@"; do
    name=${arg%%=*}
    IFS=, read -r -a values <<<"${arg#*=}"
    next=()
    for s in "${settings[@]}"; do for v in "${values[@]}"; do next+=("${s:+$s }$name=$v"); done; done
    settings=("${next[@]}")
done
mapfile -t sources < <(awk -F, 'NR > 1 { print $8 }' "$manifest" | sort -u)

# Counts per setting and source: strokes, notes, matched, double triggers and
# correct classes, summed over the takes with and without a calibration section.
counts() {  # the probe's pooled lines on standard input
    awk '/^pooled/ {
        for (k = 1; k <= NF; ++k) {
            if ($k == "strokes") st = $(k + 1)
            if ($k == "notes") no = $(k + 1)
            if ($k == "misses") mi = $(k + 1)
            if ($k == "triggers") db = $(k + 1)
            if ($k == "accuracy") ac = $(k + 1)
        }
        S += st; N += no; M += st - mi; D += db; C += ac * (st - mi)
    } END { printf "%d %d %d %d %.1f\n", S, N, M, D, C }'
}
export -f counts
for i in "${!settings[@]}"; do
    for s in "${sources[@]}"; do echo "$i $s ${settings[$i]}"; done
done | M=$manifest P=$probe W=$work S=${STREAM:+--stream=$STREAM} xargs -P "$jobs" -L 1 bash -c '
    i=$1 s=$2
    shift 2
    { "$P" "$M" "$s" --without-calibration --plugin-notes="$W/factory" $S "$@"
      "$P" "$M" "$s" --calibration-only --trust-class --plugin-notes="$W/calibrate" $S "$@"; } |
        counts | sed "s/^/$i $s /" >"$W/counts-$i-$s"
' sh
cat "$work"/counts-* >"$work/counts"

awk -v settings="$(printf '%s\n' "${settings[@]}")" '
    BEGIN { n = split(settings, name, "\n") }
    { i = $1; s = $2; st[i, s] = $3; no[i, s] = $4; ma[i, s] = $5; db[i, s] = $6; cc[i, s] = $7; src[s] = 1 }
    function f(strokes, notes, matched) { return strokes + notes > 0 ? 2 * matched / (strokes + notes) : 0 }
    END {
        for (s in src) {
            best = -1
            for (i = 0; i < n; ++i) {
                ts = tn = tm = tc = 0
                for (o in src) if (o != s) { ts += st[i, o]; tn += no[i, o]; tm += ma[i, o]; tc += cc[i, o] }
                score = f(ts, tn, tm) + 1e-3 * (tm > 0 ? tc / tm : 0)  # F first, class to break ties
                if (score > best) { best = score; pick = i }
            }
            printf "left out %-12s chosen on the others: %-40s left-out F %.3f  class %.3f\n", s, name[pick + 1],
                   f(st[pick, s], no[pick, s], ma[pick, s]), (ma[pick, s] > 0 ? cc[pick, s] / ma[pick, s] : 0)
            PS += st[pick, s]; PN += no[pick, s]; PM += ma[pick, s]; PD += db[pick, s]; PC += cc[pick, s]
        }
        printf "pooled left-out: strokes %d  notes %d  precision %.3f  recall %.3f  F %.3f  double triggers %.2f per 100  class accuracy %.3f\n",
               PS, PN, PM / PN, PM / PS, f(PS, PN, PM), 100 * PD / PS, PC / PM
        for (i = 0; i < n; ++i) {
            ts = tn = tm = tc = 0
            for (o in src) { ts += st[i, o]; tn += no[i, o]; tm += ma[i, o]; tc += cc[i, o] }
            printf "every source, %-40s F %.3f  class %.3f\n", name[i + 1], f(ts, tn, tm), tc / tm
        }
    }' "$work/counts" | sort
