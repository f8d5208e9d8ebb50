#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a release build and prints each figure:
#  - frame scanner throughput, and allocations per noise line;
#  - File, Open of a 100 MB log (time, peak memory) and one keystroke in a 1 MB input box;
#  - kelvory-csv on the 100 MB log beside wc -l on the same file;
#  - the beacon decoder's depth, speed and memory beside multimon-ng's (bench/beacon.sh).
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

echo "== kelvory-csv beside wc -l (best of 5, file in the page cache)"
best() { # prints the best wall time in seconds of 5 runs of a command
    local best=999999 start end elapsed
    for _ in 1 2 3 4 5; do
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        elapsed=$(echo "$end - $start" | bc -l)
        if (($(echo "$elapsed < $best" | bc -l))); then best=$elapsed; fi
    done
    echo "$best"
}
cat "$log" >/dev/null
wc_time=$(best wc -l "$log")
csv_time=$(best build/bench/tools/kelvory-csv "$log")
# The aim: kelvory-csv LOG takes at most 3 times as long as wc -l LOG.
printf 'wc -l: %.3f s   kelvory-csv: %.3f s   kelvory-csv takes %.2f times as long as wc -l\n' \
    "$wc_time" "$csv_time" "$(echo "$csv_time / $wc_time" | bc -l)"

echo "== beacon decoder beside multimon-ng"
cmake --build build/bench -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target beacon_synth kelvory-listen
bash bench/beacon.sh build/bench
