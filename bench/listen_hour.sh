#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: bench/listen_hour.sh BUILD-DIR [MINUTES]
# Listens to MINUTES (default 60) of a synthetic pass as a user would: the real kelvory window
# on a virtual X display, File, Listen chosen from its menu, and paplay feeding the pass into
# a private PulseAudio server whose default input hears it. Prints the program's memory every
# minute, its trend, the frames written to the log against the frames keyed, how long
# after its last digit was played each frame reached the log, and whether every frame met
# the 2 s goal.
# Needs pulseaudio, pulseaudio-utils, xvfb and xdotool (tools/install-deps.sh bench).
set -euo pipefail

build=$(realpath "${1:?usage: listen_hour.sh BUILD-DIR [MINUTES]}")
minutes=${2:-60}
kelvory=$build/src/kelvory
synth=$build/tests/support/beacon_synth
# shellcheck source=tools/live-window.sh
source "$(dirname "$0")/../tools/live-window.sh"
live_need "$kelvory" "$synth" pulseaudio pactl paplay parec Xvfb xdotool sox od stdbuf

# The player asks for this latency, as an SDR program does. Its delay from its start to the
# sound server's input, which a radio's audio does not have, is measured on a beep before
# the pass (0.2-1 s seen between runs, steady within a run) and taken off each latency.
player_latency_ms=500
beep_at=0.5 # where the beep begins, in the second of silence before the pass
wpm=20
snr_db=0
rate=8000
seed=${LISTEN_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}

work=$(mktemp -d)
pids=()
trap 'live_cleanup; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

now() { echo "$EPOCHREALTIME"; }

# The pass: frames follow each other (about 84 s each at 20 wpm), noise to the end.
frames=$((minutes * 60 / 84))
((frames >= 1)) || frames=1
echo "== $minutes minutes of listening: $frames frames at $wpm wpm, SNR $snr_db dB in 2500 Hz," \
    "$rate Hz, seed $seed"
"$synth" --frames "$frames" --wpm "$wpm" --snr "$snr_db" --rate "$rate" \
    --seconds $((minutes * 60)) --seed "$seed" --times "$work/synth.wav" >"$work/keyed.txt"
sox -n -r "$rate" -c 1 -b 16 "$work/before.wav" trim 0 "$beep_at"
sox -n -r "$rate" -c 1 -b 16 "$work/beep.wav" synth 0.2 sine 3500 vol 0.5
sox -n -r "$rate" -c 1 -b 16 "$work/after.wav" trim 0 0.3
sox "$work/before.wav" "$work/beep.wav" "$work/after.wav" "$work/synth.wav" "$work/pass.wav"
lead_in=1 # seconds before the synthesised pass

live_sound_server "$work/pulse"
live_display 1280x1024
# The log goes to the program's home folder.
live_listen "$kelvory" "$work/home" "$work/kelvory.out"
echo "log: $(basename "$log"), listening on the default input"

# Each frame line of the log, with the time it was first seen there.
watch_log() {
    local line partial=
    exec 4<"$log"
    while :; do
        while IFS= read -r line <&4; do
            line=$partial$line
            partial=
            [[ $line == "HI HI "* ]] && printf '%s\t%s\n' "$EPOCHREALTIME" "$line"
        done
        # A line still being written: kept until its end arrives.
        partial+=$line
        sleep 0.1
    done
}
watch_log >"$work/seen.txt" &
pids+=($!)

memory() { # prints VmRSS, VmHWM and RssAnon of the program in MB
    # RssAnon is what the program allocated; the rest of the RSS is mostly its libraries'
    # code, paged in as it is first run.
    awk '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 } /^RssAnon:/ { anon = $2 }
         END { printf "%.1f %.1f %.1f\n", rss / 1024, hwm / 1024, anon / 1024 }' \
        "/proc/$kelvory_pid/status"
}

# The time the beep reaches the input, from a recording stream of its own (20 ms blocks).
parec -d radio --latency-msec=20 --format=s16le --rate="$rate" --channels=1 --raw 2>/dev/null |
    stdbuf -oL od -An -v -td2 -w320 |
    awk -W interactive '{
        for (i = 1; i <= NF; ++i) if ($i > 8000 || $i < -8000) { system("date +%s.%N"); exit }
    }' >"$work/beep-heard.txt" 2>/dev/null &
pids+=($!)
sleep 0.5
play_start=$(now)
paplay --device=beacon --latency-msec=$player_latency_ms "$work/pass.wav" &
player=$!
pids+=("$player")
for ((i = 0; i < 100; ++i)); do
    [[ -s $work/beep-heard.txt ]] && break
    sleep 0.1
done
if [[ -s $work/beep-heard.txt ]]; then
    player_delay=$(echo "$(cat "$work/beep-heard.txt") - $play_start - $beep_at" | bc)
    printf "player's delay to the input, measured on the beep: %.3f s\n" "$player_delay"
else
    player_delay=$(echo "$player_latency_ms / 1000" | bc -l)
    echo "the beep was not heard; the player's delay is taken as its $player_latency_ms ms"
fi
: >"$work/memory.txt"
printf '%8s %10s %10s %10s %8s\n' minute "RSS MB" "peak MB" "anon MB" frames
for ((minute = 1; ; ++minute)); do
    # Sampled on the minute from the start of playing, whatever the loop's own time.
    target=$(echo "$play_start + $minute * 60" | bc)
    while kill -0 "$player" 2>/dev/null; do
        wait_s=$(echo "$target - $(now)" | bc)
        (($(echo "$wait_s <= 0" | bc))) && break
        sleep "$(echo "if ($wait_s < 1) $wait_s else 1" | bc)"
    done
    kill -0 "$player" 2>/dev/null || break
    kill -0 "$kelvory_pid" 2>/dev/null || {
        echo "listen_hour.sh: kelvory ended while listening" >&2
        cat "$work/kelvory.out" >&2
        exit 1
    }
    read -r rss hwm anon < <(memory)
    echo "$minute $rss $hwm $anon" >>"$work/memory.txt"
    printf '%8d %10.1f %10.1f %10.1f %8d\n' "$minute" "$rss" "$hwm" "$anon" \
        "$(wc -l <"$work/seen.txt")"
done
wait "$player" || echo "listen_hour.sh: paplay failed" >&2
# The last frame is handed on after the silence that follows it.
sleep 10
read -r rss hwm anon < <(memory)
cpu=$(awk '{ printf "%.1f", ($14 + $15) / '"$(getconf CLK_TCK)"' }' "/proc/$kelvory_pid/stat")
played=$(echo "$(now) - $play_start" | bc)

echo "== memory"
trend() { # column of memory.txt, its name: the mean of the first and the last 5 minutes
    awk -v n=5 -v column="$1" -v name="$2" '{ value[NR] = $column } END {
        if (NR == 0) { print "no samples"; exit }
        k = NR < n ? NR : n
        for (i = 1; i <= k; ++i) first += value[i]
        for (i = NR - k + 1; i <= NR; ++i) last += value[i]
        printf "%s, mean of the first %d minutes: %.1f MB; of the last %d: %.1f MB; trend %+.1f MB\n",
            name, k, first / k, k, last / k, (last - first) / k
    }' "$work/memory.txt"
}
trend 2 RSS
trend 4 "Anonymous RSS"
printf 'At the end: RSS %.1f MB (anonymous %.1f MB), peak %.1f MB; CPU %.1f s over %.0f s (%.1f%%)\n' \
    "$rss" "$anon" "$hwm" "$cpu" "$played" "$(echo "100 * $cpu / $played" | bc -l)"

echo "== frames and latency"
# keyed.txt: end of the last digit (s into the pass) TAB frame line; seen.txt: wall time TAB line.
awk -F '\t' -v start="$play_start" -v delay="$player_delay" -v lead="$lead_in" \
    -v out="$work/latency.txt" '
    FNR == NR { end[$2] = $1; number[$2] = ++keyed; next }
    {
        if (!($2 in end)) { wrong++; print "not keyed: " $2; next }
        if ($2 in done) next
        done[$2] = 1
        heard++
        latency = $1 - start - delay - lead - end[$2]
        printf "frame %3d, ends %7.1f s into the pass: in the log %.2f s after its last digit\n",
            number[$2], end[$2], latency
        printf "%.3f\n", latency >out
    }
    END {
        for (line in end) if (!(line in done)) missed = missed " " number[line]
        if (missed != "") print "frames not in the log:" missed
        printf "frames in the log: %d of %d keyed (%.0f%%); frame lines not keyed: %d\n",
            heard, keyed, 100 * heard / keyed, wrong
    }' "$work/keyed.txt" "$work/seen.txt"
# A frame with a digit in doubt gets its comment line only, never a frame line.
echo "frames heard only in part (comment line only): $(grep -c ', heard in part:' "$log" || true)"
# The goal is every frame in the grid within 2 s of its last digit. It is judged here and
# not in the tests, where the delay of a loaded machine would be taken for the program's.
if [[ -s $work/latency.txt ]]; then
    sort -n "$work/latency.txt" | awk -v delay="$player_delay" '
        { latency[NR] = $1 }
        END {
            median = NR % 2 ? latency[(NR + 1) / 2] : (latency[NR / 2] + latency[NR / 2 + 1]) / 2
            printf "latency after the last digit (the player'"'"'s %.2f s taken off): " \
                "median %.2f s, max %.2f s, min %.2f s\n", delay, median, latency[NR], latency[1]
            for (i = 1; i <= NR; ++i) if (latency[i] > 2) late++
            printf "goal, every frame in the log within 2 s of its last digit: %s (%d of %d later)\n",
                late ? "missed" : "met", late, NR
        }'
fi
