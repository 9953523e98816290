#!/usr/bin/env bash
# Runs the whole long classroom session: 100 lessons, over 200,000 pointer events,
# 10,000 shapes drawn and cancelled, 500 auto-saved captures, 100 plays and 100 roll
# calls on a 1920x1080 offscreen overlay. The test command runs a tenth of it.
#
#   tests/soak/run_soak.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/; give build-asan/ to run it under the sanitizers with
# the leak checker (expect several minutes). QUORVEL_SOAK_SCALE overrides the length
# (1 is the full session).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" -j"$(nproc)" --target soak_test
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
QUORVEL_SOAK_SCALE=${QUORVEL_SOAK_SCALE:-1} exec "$build/tests/soak_test"
