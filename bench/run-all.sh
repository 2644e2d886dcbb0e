#!/bin/sh
# Runs every benchmark built under BUILD_DIR/bench (default build-bench).
set -e
build_dir=${1:-build-bench}
status=0
for program in "$build_dir"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "=== $(basename "$program")"
  "$program" || status=1
done
exit $status
