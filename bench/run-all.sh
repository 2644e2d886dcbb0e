#!/bin/sh
# Runs every benchmark program built into BUILD/bench (default build-bench).
set -e
build=${1:-build-bench}
status=0
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
exit $status
