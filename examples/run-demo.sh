#!/bin/sh
# Runs morvex on the bundled demo system, in a scratch copy so the tree stays clean,
# then shows what the run left behind.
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
[ -f "$build/eautil" ] && cp "$build/eautil" "$scratch/eautil"
for f in "$build"/Morvex*.Msg; do [ -f "$f" ] && cp "$f" "$scratch/"; done
echo "Demo system in $scratch"
cd "$scratch"
status=0
./morvex "$@" || status=$?
show() {
  [ -f "$1" ] || return 0
  echo "--- $1 ---"
  cat "$1"
}
show morvex.Log
show areas.lst
show newfiles.txt
show soup-out/REPLIES
if [ -f soup-out/MvxMail.MSG ]; then
  echo "--- soup-out/MvxMail.MSG (after its 4-byte length) ---"
  tail -c +5 soup-out/MvxMail.MSG
fi
echo "exit code $status"
exit $status
