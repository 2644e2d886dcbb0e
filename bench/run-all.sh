#!/bin/sh
# Runs every benchmark built under BUILD/bench (default build-bench), each
# given a fresh scratch directory under ${TMPDIR:-/tmp} in MORVEX_BENCH_DIR,
# removed afterwards.
# Usage: sh bench/run-all.sh [BUILD]
set -u
build=${1:-build-bench}
status=0
found=0
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvex-bench-XXXXXX") || exit 1
  echo "== $(basename "$program")"
  MORVEX_BENCH_DIR="$scratch" "$program" || status=1
  rm -rf "$scratch"
done
if [ "$found" = 0 ]; then
  echo "no benchmarks found under $build/bench" >&2
  exit 1
fi
exit $status
