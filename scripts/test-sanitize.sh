#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs every test there except the fuzz runs, which have sanitizers of their own. Any
# sanitizer report (memory error, undefined behaviour, leak) fails the test it comes from.
# Extra arguments go to ctest (for example -L ini).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The options hold for the build too: it runs every test program to list its tests.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
[ -f build-asan/CMakeCache.txt ] ||
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUVO_SANITIZE=ON \
        -DTUVO_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen
cd build-asan
ctest --output-on-failure -j"$(nproc)" -LE fuzz "$@"
