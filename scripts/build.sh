#!/usr/bin/env bash
# Configures (once) and builds the project into build/; ninja rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/deps.sh"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
