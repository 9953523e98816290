#!/usr/bin/env bash
# Takes the README's screenshots (docs/*.png) with the program on a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quorvel e2e_tests
mkdir -p docs
QUORVEL_SCREENSHOTS="$PWD/docs" bash scripts/xvfb.sh 1280x800 ./build/tests/e2e_tests --gtest_filter='Screenshots.*'
