#!/usr/bin/env bash
# A packager's build configures on a machine without GoogleTest, Google Benchmark or
# clang: it is made to look that way by hiding both packages from CMake, and then it
# must configure in Release and offer only the program, with no test or benchmark.
# usage: test_packager_build.sh
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

env -u CC -u CXX cmake -S "$source" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  > "$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log" >&2; fail "configure without GoogleTest"; }
targets=$(cmake --build "$tmp/build" --target help)
echo "$targets" | grep -q -E '(^|[ .])quorvel$' || fail "no program target"
unwanted=$(echo "$targets" | grep -E 'unit_tests|widget_tests|e2e_tests|soak_test|fuzz_|bench_|gtest|benchmark' || true)
[ -z "$unwanted" ] || fail "test or benchmark targets without GoogleTest: $unwanted"
[ ! -e "$tmp/build/CTestTestfile.cmake" ] || fail "tests registered without GoogleTest"
echo "packager build: ok"
