#!/usr/bin/env bash
# The fuzz targets of fuzz/, built with clang (libFuzzer, AddressSanitizer, UBSan).
#   scripts/fuzz.sh build <tree>                    configure <tree> once, build the targets
#   scripts/fuzz.sh run <tree> <target> [seconds]   run one target (default 20 s)
# A run starts from the seeds in fuzz/corpus/<target>/ and keeps what it finds in
# <tree>/runs/<target>/corpus/; crash inputs go to <tree>/runs/<target>/artifacts/. It fails on
# any crash, hang (5 s for one input), leak or sanitizer report.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
usage() {
    sed -n '2,4p' "$0" >&2
    exit 2
}
[ $# -ge 2 ] || usage
tree=$2

case "$1" in
build)
    if [ ! -f "$tree/CMakeCache.txt" ]; then
        cmake -S "$source_dir" -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTUVO_FUZZ=ON \
            -DTUVO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$tree" --target fuzz_targets -j"$(nproc)"
    ;;
run)
    [ $# -ge 3 ] || usage
    target=$3
    seconds=${4:-20}
    work="$tree/runs/$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    # The targets write their settings files only below TMPDIR; this one goes away afterwards.
    # In memory where possible: the saves flush every file to the disk.
    scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # New inputs go to the first corpus directory only, so the seeds in the source stay as
    # they are.
    TMPDIR="$scratch" "$tree/fuzz/$target" -max_total_time="$seconds" -timeout=5 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "$source_dir/fuzz/corpus/$target"
    ;;
*)
    usage
    ;;
esac
