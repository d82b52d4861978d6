#!/usr/bin/env bash
# Runs every benchmark program of the default build, one after the other.
# Extra arguments go to each program (for example --benchmark_repetitions=5).
set -euo pipefail
dir=build/default/bench
found=0
for b in "$dir"/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" "$@"
done
[ "$found" -eq 1 ] || { echo "no benchmarks in $dir (is Google Benchmark installed?)" >&2; exit 1; }
