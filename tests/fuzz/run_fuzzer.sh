#!/usr/bin/env bash
# run_fuzzer.sh BINARY SECONDS SEEDS WORK: fuzzes for SECONDS, starting from the
# committed seeds. New inputs go to WORK, never into the seed folder; a crash,
# a leak, undefined behaviour or an input that runs longer than 10 s fails the
# test and leaves the input in WORK/ for a regression test.
set -euo pipefail
binary=$1 seconds=$2 seeds=$3 work=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
export TMPDIR="$work/tmp"  # the targets' private defaults folders go here
echo "fuzzing $(basename "$binary") for ${seconds}s from $(ls "$seeds" | wc -l) seeds"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
