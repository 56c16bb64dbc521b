#!/usr/bin/env bash
# Runs program_bench's three screens under Xvfb with the program's threads on processor 1 and
# the X server on processor 1 too ("together") or on processor 0 ("apart"), REPS times each,
# with wakeup_bench between the rounds: on a machine where waking the other processor is
# dear, where the server runs decides the figures. Needs a build (scripts/build.sh), xvfb-run,
# taskset and two processors. Usage: scripts/bench-xvfb-placement.sh [REPS] [together|apart|both]
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-3}
placements=${2:-both}
[ "$placements" = both ] && placements="together apart"
bench=build/bench/program_bench
for tool in xvfb-run taskset "$bench" build/bench/wakeup_bench; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
for ((round = 1; round <= reps; round++)); do
    build/bench/wakeup_bench 2>/dev/null | grep -o 'BM_WakeUp/across:[01]\|cpu_us_per_trip=[0-9.k]*' |
        paste -d' ' - - | sed 's/^/wakeup /'
    for screen in fullhd:0/noise:0 fullhd:1/noise:0 fullhd:1/noise:1; do
        for placement in $placements; do
            server=1
            [ "$placement" = apart ] && server=0
            figures=$(QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1920x1200x24' sh -c \
                "taskset -p -c $server \$(pgrep -n -f \"^Xvfb \$DISPLAY \") >/dev/null &&
                 taskset -c 1 $bench --benchmark_filter='BM_ProgramAt96kHz/$screen/measure:0'" 2>&1 |
                grep -o 'cpu_percent=[0-9.]*\|screens_per_s=[0-9.]*\| rss_MB=[0-9.]*' | tr '\n' ' ')
            echo "$screen $placement $figures load $(cut -d' ' -f1 /proc/loadavg)"
        done
    done
done
