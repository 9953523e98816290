#!/usr/bin/env bash
# Long fuzzing runs: builds the sanitizer build's fuzz targets and runs each one for
# SECONDS (default 600) on a scratch copy of its seed corpus, printing how many inputs
# ran and, at the end, one line per target with its executions per second. Findings are
# shown with the input that caused them.
# usage: tests/fuzz/long_run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF >/dev/null
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build build-asan -j"$(nproc)" --target $targets
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
status=0
summary=""
for t in $targets; do
  echo "== $t ($seconds s)"
  out=$(bash tests/fuzz/run_fuzz.sh "build-asan/tests/$t" "tests/fuzz/corpus/$t" "$seconds") || status=1
  echo "$out"
  runs=$(echo "$out" | sed -n 's/^stat::number_of_executed_units: *//p')
  rate=$(echo "$out" | sed -n 's/^stat::average_exec_per_sec: *//p')
  summary+=$(printf '%-14s %10s executions  %6s per second' "$t" "${runs:-?}" "${rate:-?}")$'\n'
done
echo "== executions in $seconds s each"
printf '%s' "$summary"
exit $status
