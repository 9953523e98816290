#!/usr/bin/env bash
# Sets up, builds and runs every test:
#  1. the normal build: unit and widget tests on the offscreen platform, end-to-end
#     tests on a private Xvfb server, the install and package test;
#  2. a clang build with AddressSanitizer (leak checking on) and
#     UndefinedBehaviorSanitizer: the unit and widget tests again, and a short run of
#     every fuzz target. Any sanitizer report fails the run.
# usage: scripts/test.sh [--quick]
#   --quick  only the normal build of the program and the unit and widget tests, and
#            those tests run: no end-to-end, install or sanitizer stage.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON >/dev/null
if $quick; then
  cmake --build build -j"$jobs" --target quorvel unit_tests widget_tests soak_test
  QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$jobs" -L '^(unit|widget)$'
  exit 0
fi
cmake --build build -j"$jobs"
bash scripts/xvfb.sh 1280x800 ctest --test-dir build --output-on-failure -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF -DQUORVEL_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs" --target unit_tests widget_tests soak_test $(cd tests/fuzz && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'unit|widget|fuzz'
