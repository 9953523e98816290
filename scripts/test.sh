#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and widget tests on the offscreen platform,
# end-to-end tests on a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
bash scripts/xvfb.sh 1280x800 ctest --test-dir build --output-on-failure -j"$jobs"
