#!/bin/sh
# Runs morvex on the bundled demo system in a scratch copy (the tree stays
# clean), shows what the run did, then runs it again in the same copy to show
# that the second run finds nothing new.
# Usage: run-demo.sh [BUILD-DIR [MORVEX-SWITCHES...]]
set -e
build=${1:-build}
[ $# -gt 0 ] && shift  # the rest are switches for morvex
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
case "$build" in /*) ;; *) build="$top/$build" ;; esac
for program in morvex mvxdump; do
  if [ ! -x "$build/$program" ]; then
    echo "run-demo.sh: $build/$program is missing; build first (make demo)" >&2
    exit 1
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvex-demo-XXXXXX")
cp -R "$here/demo/." "$scratch/"
cp "$build/morvex" "$build/mvxdump" "$scratch/"
[ -f "$build/eautil" ] && cp "$build/eautil" "$scratch/eautil"
for f in "$build"/Morvex*.Msg; do [ -f "$f" ] && cp "$f" "$scratch/"; done
cd "$scratch"

areas=$(awk '/^AREADEF/ { print $2 }' morvex.Cfg)

heading() {
  echo
  echo "=== $1"
}
show() {
  [ -f "$1" ] || return 0
  echo "--- $1 ---"
  cat "$1"
}
# The lines the log gained since it was $1 bytes long.
log_since() {
  tail -c +"$(($1 + 1))" morvex.Log
}
# One line per message of every area, as mvxdump -h shows them.
list_areas() {
  for area in $areas; do
    echo "--- $area ---"
    ./mvxdump -h -a "$area"
  done
}

echo "Demo system in $scratch"
heading "First run: ./morvex $*"
status=0
./morvex "$@" || status=$?
echo "exit code $status"
heading "The log"
log_since 0

heading "The message areas after the first run (mvxdump -h)"
list_areas > areas-after-first-run.txt
cat areas-after-first-run.txt

heading "The answer to the file request, sent back as a reply in EMAIL"
count=$(./mvxdump -h -a EMAIL | wc -l)
./mvxdump -n "$count" -a EMAIL | tail -n +3

heading "The file list and the list of areas written to"
show newfiles.txt
show areas.lst

heading "The SOUP reply packet"
show soup-out/REPLIES
if [ -f soup-out/MvxMail.MSG ]; then
  echo "--- soup-out/MvxMail.MSG (after its 4-byte length) ---"
  tail -c +5 soup-out/MvxMail.MSG
fi

heading "Second run in the same copy: ./morvex $*"
log_size=$(wc -c < morvex.Log)
packet_size=$(cat soup-out/*.MSG 2>/dev/null | wc -c)
second=0
./morvex "$@" || second=$?
echo "exit code $second"
log_since "$log_size"
list_areas > areas-after-second-run.txt
if cmp -s areas-after-first-run.txt areas-after-second-run.txt; then
  echo "No message arrived, moved or was written in any area."
else
  echo "The areas changed:"
  diff areas-after-first-run.txt areas-after-second-run.txt || true
fi
if [ "$(cat soup-out/*.MSG 2>/dev/null | wc -c)" = "$packet_size" ]; then
  echo "Nothing more was exported to the SOUP reply packet."
fi
[ "$status" -ne 0 ] && exit "$status"
exit "$second"
