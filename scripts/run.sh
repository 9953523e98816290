#!/usr/bin/env bash
# Sets up, builds and starts Quorvel over the current X11 desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quorvel
exec ./build/quorvel "$@"
