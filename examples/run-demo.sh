#!/bin/sh
# Runs morvex on the bundled demo system, in a scratch copy so the tree stays clean.
# Usage: run-demo.sh [BUILD-DIR [MORVEX-SWITCHES...]]
set -e
build=${1:-build}
[ $# -gt 0 ] && shift  # the rest are switches for morvex
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
case "$build" in /*) ;; *) build="$top/$build" ;; esac
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvex-demo-XXXXXX")
cp -R "$here/demo/." "$scratch/"
cp "$build/morvex" "$scratch/morvex"
for f in "$build"/Morvex*.Msg; do [ -f "$f" ] && cp "$f" "$scratch/"; done
echo "Demo system in $scratch"
cd "$scratch"
status=0
./morvex "$@" || status=$?
echo "--- morvex.Log ---"
[ -f morvex.Log ] && cat morvex.Log
echo "exit code $status"
exit $status
