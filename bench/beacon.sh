#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The beacon decoder's figures on synthetic passes, beside a general CW decoder
# (multimon-ng behind a 100 Hz sox band-pass at the true tone, its text read by
# kelvory-csv --join -). Usage: beacon.sh BUILD-DIR
# FRAMES (default 200) sets the frames per figure; SWEEP_FRAMES (default 3000) the frames
# of the no-wrong-frame sweep; SEED (default: from the clock) the first seed.
set -euo pipefail
build=$1
bench=$build/bench/bench_beacon
listen=$build/tools/kelvory-listen
csv=$build/tools/kelvory-csv
frames=${FRAMES:-200}
sweep_frames=${SWEEP_FRAMES:-3000}
seed=${SEED:-$(date +%s)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "seeds from $seed; $frames frames a figure"

# Rows of kelvory-csv's table for the frame lines of a file (the header left out).
table_rows() { "$csv" --join - <"$1" | tail -n +2 | sort; }

# The general decoder on a WAV whose every frame is at tone Hz: frames right and wrong.
multimon() { # wav tone keyed-lines
    local wav=$1 tone=$2 keyed=$3
    # The synthesiser keys the beacon well below full scale (so noise is not clipped);
    # multimon-ng hears nothing that faint, so the level is set as a receiver's operator
    # would (peaks at -3 dBFS) before the band-pass.
    sox "$wav" "$work/level.wav" gain -n -3
    # Exactly the command a user would type; kelvory-csv --join reads its running text.
    sox "$work/level.wav" -t raw -r 22050 -e signed -b 16 -c 1 - sinc "$((tone - 50))-$((tone + 50))" \
        2>/dev/null | multimon-ng -q -t raw -a MORSE_CW - >"$work/mm.txt" 2>/dev/null || true
    table_rows "$keyed" >"$work/truth.rows"
    table_rows "$work/mm.txt" >"$work/mm.rows"
    local right wrong
    right=$(comm -12 "$work/truth.rows" "$work/mm.rows" | wc -l)
    wrong=$(comm -13 "$work/truth.rows" "$work/mm.rows" | wc -l)
    echo "multimon-ng: right $right wrong $wrong"
}

# One figure: Kelvory on audio with a new tone for each frame, then both decoders on
# audio at one tone (the general decoder needs its band-pass at the tone).
figure() { # title rate wpm snr options...
    local title=$1 rate=$2 wpm=$3 snr=$4
    shift 4
    seed=$((seed + 1))
    echo "== $title (rate $rate Hz, $wpm wpm, SNR $snr dB in 2500 Hz, seed $seed)"
    printf 'Kelvory, tone per frame: '
    "$bench" "$frames" "$rate" "$wpm" "$snr" "$seed" "$@" | tail -n 1
    printf 'Kelvory, 800 Hz:         '
    "$bench" "$frames" "$rate" "$wpm" "$snr" "$seed" tone=800 "$@" wav="$work/f.wav" \
        keyed="$work/keyed.txt" | tail -n 1
    multimon "$work/f.wav" 800 "$work/keyed.txt"
}

figure "-10 dB, 20 wpm" 8000 20 -10
figure "-10 dB, 20 wpm at 48 kHz" 48000 20 -10
figure "-13 dB, 10 wpm" 8000 10 -13
figure "-6 dB, fading and sweep" 8000 20 -6 fading sweep
figure "+5 dB, 20 wpm" 8000 20 5
# Keyers off the textbook's timing, drawn from the seed for each recording.
figure "keying off standard (dah 2.7-3.3, letter gap 2.5-4, word gap 5-9), -10 dB" 8000 20 -10 offkey
figure "keying off standard (dah 2.7-3.3, letter gap 2.5-4, word gap 5-9), 0 dB" 8000 20 0 offkey
for wpm in 20 8 30; do
    figure "keying far off standard (dah 2.5-3.5, letter gap 2-5, word gap 5-12), +10 dB" \
        8000 "$wpm" 10 offkeywide
done
figure "every element and gap off by up to 10%, -8 dB" 8000 20 -8 jitter=0.1
figure "speed drifting by 3% within each frame, -10 dB" 8000 20 -10 drift=0.03

echo "== a steady carrier 10 dB over the beacon, 50-150 Hz above or below it (drawn), the beacon at 800 Hz"
for snr in 0 -10; do
    seed=$((seed + 1))
    printf '%4s dB seed %s: ' "$snr" "$seed"
    "$bench" "$frames" 8000 20 "$snr" "$seed" tone=800 carrier=10 | grep -E '^(carrier|frames)' |
        tr '\n' ' '
    echo
done

echo "== another station keying random text beside the beacon (at 800 Hz), 100-400 Hz above or below it (drawn)"
for args in "0 0" "0 6" "-10 -6@200"; do
    seed=$((seed + 1))
    read -r snr level <<<"$args"
    printf '%4s dB, the station %s dB (@Hz) seed %s: ' "$snr" "$level" "$seed"
    "$bench" "$frames" 8000 20 "$snr" "$seed" tone=800 neighbour="$level" |
        grep -E '^(another|frames)' | tr '\n' ' '
    echo
done

echo "== for scale: the best possible decision, told the tone, its phase or not, the gain and"
echo "   the timing (bench_ideal); a frame written when its summed doubt is under the budget"
for args in "20 -10" "10 -13" "20 -12" "20 -6 fading"; do
    seed=$((seed + 1))
    read -r wpm snr extra <<<"$args"
    for phase in "" noncoherent; do
        "$build/bench/bench_ideal" 1000 "$wpm" "$snr" "$seed" $extra $phase
    done
done

echo "== clean recordings: speeds, tones (300-2500 Hz per frame), rates, formats"
for wpm in 8 12 20 30; do
    for rate in 8000 48000; do
        seed=$((seed + 1))
        printf '%2s wpm %5s Hz seed %s: ' "$wpm" "$rate" "$seed"
        "$bench" 10 "$rate" "$wpm" none "$seed" | tail -n 1
    done
done
for format in wav flac ogg opus mp3; do
    seed=$((seed + 1))
    synth_out=$work/clean.$format
    if [ "$format" = mp3 ]; then
        "$build/tests/support/beacon_synth" --frames 5 --wpm 20 --seed "$seed" "$work/clean.wav" >"$work/keyed.txt"
        sox "$work/clean.wav" "$synth_out"
    else
        "$build/tests/support/beacon_synth" --frames 5 --wpm 20 --seed "$seed" --channels 2 \
            "$synth_out" >"$work/keyed.txt"
    fi
    "$listen" "$synth_out" | grep '^HI HI' >"$work/heard.txt" || true
    printf '%-5s seed %s: %s of %s frames right\n' "$format" "$seed" \
        "$(grep -cxFf "$work/keyed.txt" "$work/heard.txt" || true)" "$(wc -l <"$work/keyed.txt")"
done

echo "== no wrong frame line: SNR sweep -16 ... 0 dB, $sweep_frames frames"
per_step=$((sweep_frames / 17 + 1))
total_wrong=0
total_right=0
for snr in $(seq -16 0); do
    seed=$((seed + 1))
    line=$("$bench" "$per_step" 8000 20 "$snr" "$seed" 2>/dev/null | tail -n 1)
    wrong=$(echo "$line" | awk '{print $6}')
    right=$(echo "$line" | awk '{print $4}')
    total_wrong=$((total_wrong + wrong))
    total_right=$((total_right + right))
    printf '%4s dB seed %s: %s\n' "$snr" "$seed" "$line"
done
echo "sweep: $((per_step * 17)) frames, $total_right right, $total_wrong frame lines wrong"

echo "== an hour of noise with four other stations keying HI HI and numbers"
seed=$((seed + 1))
"$bench" 0 8000 20 0 "$seed" others=4 seconds=3600 | tail -n 1

echo "== values of frames heard in part (each value kept only when sure on its own), $frames frames"
echo "   a figure; beside it the ideal decision of each value at 1/10000, phase known or not"
values_figure() { # title wpm snr options...
    local title=$1 wpm=$2 snr=$3
    shift 3
    seed=$((seed + 1))
    printf '%s, seed %s: ' "$title" "$seed"
    "$bench" "$frames" 8000 "$wpm" "$snr" "$seed" "$@" 2>/dev/null | grep -E '^(spin|values)' |
        tr '\n' ' '
    echo
}
values_figure "-6 dB, fades of 10 dB every 8 s, sweep" 20 -6 fading sweep
for ideal in "" noncoherent; do
    "$build/bench/bench_ideal" 1000 20 -6 "$seed" fading $ideal | grep -E 'ideal|under 0.0001 '
done
for k in 1 2 3 4; do
    values_figure "-8 dB, spin fades of 6-15 dB every 3-45 s (drawn)" 20 -8 spin
done
echo "== no wrong value: SNR sweep -16 ... 0 dB with fades of 10 dB every 8 s, $sweep_frames frames"
heard_total=0
wrong_total=0
for snr in $(seq -16 0); do
    seed=$((seed + 1))
    line=$("$bench" "$per_step" 8000 20 "$snr" "$seed" fading 2>/dev/null | grep '^values')
    heard_total=$((heard_total + $(echo "$line" | awk '{print $5}')))
    wrong_total=$((wrong_total + $(echo "$line" | awk '{print $NF}')))
    printf '%4s dB seed %s: %s\n' "$snr" "$seed" "$line"
done
echo "sweep with fades: $heard_total values heard, $wrong_total wrong"
echo "== frames keyed without their first groups (a start a group or more late): digits written"
echo "   (every one would be under the wrong group number), $frames frames, 30 wpm, fades"
for missing in 1 2; do
    for snr in -3 0; do
        seed=$((seed + 1))
        printf '%s missing, %3s dB, seed %s: ' "$missing" "$snr" "$seed"
        "$bench" "$frames" 8000 30 "$snr" "$seed" fading missing="$missing" 2>/dev/null | head -n 1
    done
done
echo "== an hour of noise with four other stations: values claimed (all would be wrong)"
seed=$((seed + 1))
"$bench" 0 8000 20 0 "$seed" others=4 seconds=3600 2>/dev/null | grep '^values'

echo "== speed and memory: an hour of 8 kHz mono 16-bit WAV (45 frames at 20 wpm, -10 dB)"
seed=$((seed + 1))
"$build/tests/support/beacon_synth" --frames 45 --wpm 20 --tone 800 --snr -10 --seed "$seed" \
    --seconds 3600 "$work/hour.wav" >/dev/null
cat "$work/hour.wav" >/dev/null
/usr/bin/time -f '%U %S %M' -o "$work/t" "$listen" "$work/hour.wav" >/dev/null
read -r user sys rss <"$work/t"
echo "kelvory-listen: $user s user CPU, $sys s system, peak memory $((rss / 1024)) MB"
sox "$work/hour.wav" "$work/level.wav" gain -n -3
/usr/bin/time -f '%U %S' -o "$work/t" bash -c "sox '$work/level.wav' -t raw -r 22050 -e signed -b 16 \
    -c 1 - sinc 750-850 2>/dev/null | multimon-ng -q -t raw -a MORSE_CW - >/dev/null 2>&1" || true
read -r user sys <"$work/t"
echo "multimon-ng with its band-pass (sox and multimon-ng): $user s user CPU, $sys s system"
for rate in 48000; do
    "$build/tests/support/beacon_synth" --frames 45 --wpm 20 --tone 800 --snr -10 --seed "$seed" \
        --rate $rate --seconds 3600 "$work/hour48.wav" >/dev/null
    /usr/bin/time -f '%U %S %M' -o "$work/t" "$listen" "$work/hour48.wav" >/dev/null
    read -r user sys rss <"$work/t"
    echo "kelvory-listen at $rate Hz: $user s user CPU, peak memory $((rss / 1024)) MB"
    rm -f "$work/hour48.wav"
done
"$build/tests/support/beacon_synth" --frames 180 --wpm 20 --tone 800 --snr -10 --seed "$seed" \
    --seconds 14400 "$work/four.wav" >/dev/null
/usr/bin/time -f '%U %S %M' -o "$work/t" "$listen" "$work/four.wav" >/dev/null
read -r user sys rss <"$work/t"
echo "four hours: $user s user CPU, peak memory $((rss / 1024)) MB"
