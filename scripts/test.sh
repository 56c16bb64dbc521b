#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Extra arguments go to ctest
# (for example -L sound).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
