#!/bin/sh
# Runs every benchmark built under BUILD/bench (default build-bench), each
# given a fresh scratch directory under ${TMPDIR:-/tmp} in MORVEX_BENCH_DIR,
# removed afterwards, and ends with one table of every workload: its time,
# the raw-I/O baseline measured in the same run, their ratio and the memory
# the workload added at its peak. The *.Msg benchmark runs twice, on 1,000
# and on 20,000 messages.
# Usage: sh bench/run-all.sh [BUILD]
set -u
build=${1:-build-bench}
status=0
found=0
rows=$(mktemp "${TMPDIR:-/tmp}/morvex-bench-rows-XXXXXX") || exit 1
output=$(mktemp "${TMPDIR:-/tmp}/morvex-bench-out-XXXXXX") || exit 1

# run TITLE PROGRAM [VARIABLE=VALUE]: one benchmark; its "@row" lines go to
# the table, the rest is shown as it comes.
run() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/morvex-bench-XXXXXX") || exit 1
  echo "== $1"
  env MORVEX_BENCH_DIR="$scratch" ${3:+"$3"} "$2" >"$output" || status=1
  grep -v '^@row' "$output"
  grep '^@row' "$output" >>"$rows"
  rm -rf "$scratch"
}

for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  found=1
  case $(basename "$program") in
    bench_msg_dir)
      run "bench_msg_dir (1,000 messages)" "$program" MORVEX_BENCH_MESSAGES=1000
      run "bench_msg_dir (20,000 messages)" "$program" MORVEX_BENCH_MESSAGES=20000
      ;;
    *) run "$(basename "$program")" "$program" ;;
  esac
done
if [ "$found" = 0 ]; then
  echo "no benchmarks found under $build/bench" >&2
  exit 1
fi

echo
echo "Processor times (user + system), best of the rounds; the baseline is raw I/O of the"
echo "same bytes in the same run; peak memory is what the workload added at its peak."
awk -F '\t' '
  BEGIN {
    printf "%-46s %9s  %-34s %9s %6s %9s\n", "Workload", "Time", "Baseline", "Time", "Ratio", "Peak mem"
  }
  {
    ratio = $5 > 0 ? $3 / $5 : 0
    printf "%-46s %8.3fs  %-34s %8.3fs %6.2f %7.1fMB\n", $2, $3, $4, $5, ratio, $6 / 1024
  }' "$rows"
rm -f "$rows" "$output"
exit $status
