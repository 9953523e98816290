#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time on a scratch copy of its seed corpus,
# so the corpus kept in the repository is never modified. A finding fails the run.
# usage: run_fuzz.sh TARGET SEED_DIR [SECONDS]
set -uo pipefail
target=$(readlink -f "$1")
seeds=$(readlink -f "$2")
seconds=${3:-20}
[ -n "$seconds" ] || seconds=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
[ -d "$seeds" ] && cp -r "$seeds"/. "$work/corpus/"
cd "$work"
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$work/corpus" >"$work/log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  tail -n 80 "$work/log"
  for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$crash" ] && { echo "input: $(basename "$crash")"; od -An -tx1 "$crash" | head -n 8; }
  done
else
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' "$work/log"
fi
exit $status
