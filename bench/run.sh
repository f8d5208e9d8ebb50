#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a release build and prints each figure:
#  - frame scanner throughput, and allocations per noise line;
#  - File, Open of a 100 MB log (time, peak memory) and one keystroke in a 1 MB input box;
#  - kelvory-csv LOG, kelvory-csv - < LOG and kelvory-csv --join LOG on two 500 MB logs (a
#    pass of noise lines, and short lines of noise and hand-copied groups), in CPU time
#    beside wc -l on the same file;
#  - the beacon decoder's depth, speed and memory beside multimon-ng's (bench/beacon.sh);
#  - with LISTEN_MINUTES=N, N minutes of live listening in the real window: memory each
#    minute and each frame's delay to the log (bench/listen_hour.sh; an hour takes an hour).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORY_BUILD_TESTS=OFF \
    -DKELVORY_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/pass-100mb.log

echo "== frame scanner"
build/bench/bench/bench_scanner --benchmark_min_time=1

echo "== window"
build/bench/bench/bench_make_log "$log" 100 10000
QT_QPA_PLATFORM=offscreen build/bench/bench/bench_window "$log"

# kelvory-csv beside wc -l: CPU time (user + system), so that neither start-up nor a busy
# machine decides the ratios.
cpu() { # input file, command...: prints the least CPU time in seconds of 5 runs
    local input=$1 best=999999 t
    shift
    for _ in 1 2 3 4 5; do
        t=$({
            TIMEFORMAT='%3U %3S'
            time "$@" <"$input" >/dev/null 2>&1
        } 2>&1 | awk '{ print $1 + $2 }')
        if (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    echo "$best"
}
csv=build/bench/tools/kelvory-csv
ratios() { # log: prints the CPU time of the three ways to read it, as multiples of wc -l
    local big=$1 wc_cpu file_cpu stream_cpu join_cpu
    cat "$big" >/dev/null
    wc_cpu=$(cpu /dev/null wc -l "$big")
    file_cpu=$(cpu /dev/null "$csv" "$big")
    stream_cpu=$(cpu "$big" "$csv" -)
    join_cpu=$(cpu /dev/null "$csv" --join "$big")
    ratio() { echo "$1 / $wc_cpu" | bc -l; }
    # The aims: at most 2.5, 3 and 3.5 times wc -l.
    printf 'wc -l LOG:                %.3f s\n' "$wc_cpu"
    printf 'kelvory-csv LOG:          %.3f s  %.2f x wc -l (aim: at most 2.5)\n' \
        "$file_cpu" "$(ratio "$file_cpu")"
    printf 'kelvory-csv - < LOG:      %.3f s  %.2f x wc -l (aim: at most 3)\n' \
        "$stream_cpu" "$(ratio "$stream_cpu")"
    printf 'kelvory-csv --join LOG:   %.3f s  %.2f x wc -l (aim: at most 3.5)\n' \
        "$join_cpu" "$(ratio "$join_cpu")"
}

echo "== kelvory-csv beside wc -l on a 500 MB pass (CPU time, best of 5, log in the page cache)"
# Pairs of noise texts on a line, some 80 bytes, under 1% frames.
big=$work/pass-500mb.log
build/bench/bench/bench_make_log "$big" 500 50000
ratios "$big"
rm -f "$big"

echo "== the same on 500 MB of short lines"
# Single lines of some 67 bytes, noise and groups copied by hand, many with slashed zeros,
# and 1% frames: where the cost of each line counts most.
build/bench/bench/bench_make_log --short-lines "$big" 500 75000
ratios "$big"
rm -f "$big"

echo "== beacon decoder beside multimon-ng"
cmake --build build/bench -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target beacon_synth kelvory-listen
bash bench/beacon.sh build/bench

if [[ -n ${LISTEN_MINUTES:-} ]]; then
    echo "== live listening, $LISTEN_MINUTES minutes"
    cmake --build build/bench -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target kelvory beacon_synth
    bash bench/listen_hour.sh build/bench "$LISTEN_MINUTES"
fi
