#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives kelvory-listen as a user does, on recordings from the synthetic beacon: a file,
# a WAV stream and raw samples on standard input, signals, exit status and messages.
# Usage: kelvory-listen-cli.sh PATH-TO-kelvory-listen PATH-TO-beacon_synth
set -u
tool=$(realpath "$1")
synth=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$synth" --frames 2 --wpm 30 --tone 900 --seed 4 "$scratch/pass.wav" >"$scratch/keyed"
check "beacon_synth writes a recording" test $? -eq 0

"$tool" "$scratch/pass.wav" >"$scratch/log" 2>"$scratch/err"
check "a recording exits 0" test $? -eq 0
check "the header names the recording" \
    grep -qx "# Kelvory [0-9.]* beacon log of pass.wav" <(head -n 1 "$scratch/log")
check "every frame keyed, as keyed" diff <(grep '^HI HI' "$scratch/log") "$scratch/keyed"
check "a comment line before each frame line" test "$(grep -c '^# [0-9]:[0-9][0-9]:[0-9][0-9] tone ' "$scratch/log")" -eq 2
check "nothing on standard error when it is no terminal" test ! -s "$scratch/err"

"$tool" - <"$scratch/pass.wav" >"$scratch/stdin.log"
check "a WAV stream on standard input" diff <(grep '^HI HI' "$scratch/stdin.log") "$scratch/keyed"
check "standard input is named so" grep -qx "# Kelvory [0-9.]* beacon log of standard input" \
    <(head -n 1 "$scratch/stdin.log")
cat "$scratch/pass.wav" | "$tool" - >"$scratch/pipe.log"
check "a WAV stream from a pipe" diff <(grep '^HI HI' "$scratch/pipe.log") "$scratch/keyed"

"$synth" --frames 1 --wpm 30 --tone 700 --seed 5 --rate 11025 "$scratch/pass.raw" >"$scratch/raw-keyed"
"$tool" --rate 11025 - <"$scratch/pass.raw" >"$scratch/raw.log"
check "raw 16-bit samples with --rate" diff <(grep '^HI HI' "$scratch/raw.log") "$scratch/raw-keyed"

# A stream that stops in the middle of a frame and stays open: SIGTERM ends it, writing
# the frame in progress as its comment line. (It takes well under a second; the limit here
# only tells an end from a hang on a loaded machine.)
"$synth" --frames 1 --wpm 30 --tone 1300 --seed 7 "$scratch/long.wav" >/dev/null
size=$(stat -c %s "$scratch/long.wav")
mkfifo "$scratch/stream"
# The writer becomes the sleep (exec), so its id ends it at the close.
(head -c $((size / 2)) "$scratch/long.wav"; exec sleep 30) >"$scratch/stream" &
writer=$!
"$tool" - <"$scratch/stream" >"$scratch/term.log" &
listener=$!
sleep 3
kill -TERM "$listener"
start=$(date +%s%N)
for _ in $(seq 200); do
    kill -0 "$listener" 2>/dev/null || break
    sleep 0.1
done
wait "$listener"
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
check "SIGTERM exits 0" test "$status" -eq 0
check "SIGTERM ends it ($elapsed_ms ms)" test "$elapsed_ms" -lt 20000
check "the frame in progress as its comment line" grep -q 'heard in part: 1' "$scratch/term.log"
check "and no complete frame line" test "$(grep '^HI HI' "$scratch/term.log" | grep -vc '?')" -eq 0

printf 'HI HI 101 102\n' >"$scratch/text.log"
"$tool" "$scratch/text.log" >"$scratch/out" 2>"$scratch/err"
check "a text file exits 1" test $? -eq 1
check "with the file and the reason" grep -q "text.log.*recording" "$scratch/err"
check "and writes no log" test ! -s "$scratch/out"

"$tool" "$scratch/missing.wav" 2>"$scratch/err"
check "a missing file exits 1" test $? -eq 1
check "with the reason" grep -q "missing.wav.*No such file" "$scratch/err"

"$tool" 2>"$scratch/err"
check "no recording is wrong usage" test $? -eq 2
"$tool" --frobnicate "$scratch/pass.wav" 2>"$scratch/err"
check "an unknown option is wrong usage" test $? -eq 2
"$tool" --rate 8000 "$scratch/pass.wav" 2>"$scratch/err"
check "--rate with a file is wrong usage" test $? -eq 2
"$tool" --rate 12 - </dev/null 2>"$scratch/err"
check "a silly --rate is wrong usage" test $? -eq 2

"$tool" --help >"$scratch/help"
check "--help exits 0" test $? -eq 0
check "--help says a pipe cannot carry FLAC" grep -q "not FLAC" "$scratch/help"
check "--help names --rate" grep -q -- "--rate N" "$scratch/help"
check "--version" grep -q '^kelvory-listen [0-9]' <("$tool" --version)

end_checks
