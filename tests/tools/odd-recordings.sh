#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Recordings with odd headers, as other programs and damaged cables make them, through
# kelvory-listen and kelvory-csv: a rate the decoder cannot take is refused naming it, a
# length field of 0 is read to the end (or refused on a pipe), a byte-order mark is text,
# and nothing crashes or passes in silence.
# Usage: odd-recordings.sh PATH-TO-kelvory-listen PATH-TO-kelvory-csv PATH-TO-beacon_synth
set -u
listen=$(realpath "$1")
csv=$(realpath "$2")
synth=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Writes a 32-bit number into a file at a byte offset: little-endian (le) or big (be).
put32() { # file offset value le|be
    local v=$4 b0 b1 b2 b3
    b0=$(($3 & 255)) b1=$((($3 >> 8) & 255)) b2=$((($3 >> 16) & 255)) b3=$((($3 >> 24) & 255))
    if [ "$v" = le ]; then
        printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $b0 $b1 $b2 $b3)"
    else
        printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $b3 $b2 $b1 $b0)"
    fi | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# Where the data chunk's length field of a WAV file is.
data_length_at() {
    echo $(($(grep -obUa data "$1" | head -n 1 | cut -d: -f1) + 4))
}

"$synth" --frames 2 --wpm 30 --tone 900 --snr 10 --seed 4 "$scratch/pass.wav" >"$scratch/keyed"
"$synth" --frames 2 --wpm 30 --tone 900 --snr 10 --seed 4 "$scratch/pass.au" >/dev/null

# A sample rate outside 8000-768000 Hz: refused by both, naming the rate and the range,
# before anything is set up (2^31-1 Hz once took gigabytes and minutes).
for rate in 1 100 400 403 7999 768001 2147483647; do
    cp "$scratch/pass.wav" "$scratch/odd.wav"
    put32 "$scratch/odd.wav" 24 "$rate" le
    for tool in "$listen" "$csv"; do
        timeout 20 "$tool" "$scratch/odd.wav" >"$scratch/out" 2>"$scratch/err"
        status=$?
        name="$(basename "$tool") refuses $rate Hz"
        check "$name: exit 1 ($status)" test "$status" -eq 1
        check "$name: says why" grep -q "sample rate, $rate Hz, is outside 8000 to 768000 Hz" \
            "$scratch/err"
    done
done
"$synth" --frames 1 --wpm 30 --tone 900 --snr 10 --seed 6 --rate 8000 "$scratch/r8000.wav" \
    >"$scratch/r8000.keyed"
"$listen" "$scratch/r8000.wav" >"$scratch/out"
check "8000 Hz is decoded" diff <(grep '^HI HI' "$scratch/out") "$scratch/r8000.keyed"

# A length field of 0 (a recorder stopped before it wrote it): a file is read to its end.
cp "$scratch/pass.wav" "$scratch/len0.wav"
put32 "$scratch/len0.wav" "$(data_length_at "$scratch/len0.wav")" 0 le
cp "$scratch/pass.au" "$scratch/len0.au"
put32 "$scratch/len0.au" 8 0 be
for file in len0.wav len0.au; do
    "$listen" "$scratch/$file" >"$scratch/out" 2>"$scratch/err"
    check "$file: kelvory-listen reads it to the end" diff <(grep '^HI HI' "$scratch/out") "$scratch/keyed"
    "$csv" "$scratch/$file" >"$scratch/csv" 2>"$scratch/err"
    check "$file: kelvory-csv reads it to the end" test "$(wc -l <"$scratch/csv")" -eq 3
    # On a pipe the end of the header cannot be found again: refused with the reason.
    cat "$scratch/$file" | "$listen" - >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "$file on a pipe: exit 1 ($status)" test "$status" -eq 1
    check "$file on a pipe: says why" grep -q "gives the audio no length" "$scratch/err"
done

# A byte-order mark is text, whatever follows it.
{ printf '\xff\xfe'; cat "$scratch/pass.wav"; } >"$scratch/bom.wav"
"$listen" "$scratch/bom.wav" >"$scratch/out" 2>"$scratch/err"
status=$?
check "BOM + WAV: kelvory-listen exits 1 ($status)" test "$status" -eq 1
check "BOM + WAV: is text" grep -q "is text, not a recording" "$scratch/err"
"$listen" - <"$scratch/bom.wav" >"$scratch/out" 2>"$scratch/err"
check "BOM + WAV on standard input: is text" grep -q "is text, not a recording" "$scratch/err"
"$csv" "$scratch/bom.wav" >"$scratch/csv" 2>"$scratch/err"
check "BOM + WAV: kelvory-csv reads it as text" test $? -eq 0

# A log whose first word is a recording's magic is a log.
printf 'ID3 copy\r\n%s\r\n' "$(head -n 1 "$scratch/keyed")" >"$scratch/notes.txt"
"$csv" "$scratch/notes.txt" >"$scratch/csv" 2>"$scratch/err"
check "a text beginning with ID3 is a log" test "$(wc -l <"$scratch/csv")" -eq 2
"$listen" "$scratch/notes.txt" >"$scratch/out" 2>"$scratch/err"
check "kelvory-listen calls it text" grep -q "is text, not a recording" "$scratch/err"

# FLAC cannot be read from a pipe: said so, in Kelvory's words.
"$synth" --frames 1 --tone 900 --seed 4 "$scratch/pass.flac" >/dev/null
cat "$scratch/pass.flac" | "$listen" - >"$scratch/out" 2>"$scratch/err"
status=$?
check "FLAC on a pipe: exit 1 ($status)" test "$status" -eq 1
check "FLAC on a pipe: says what to do" \
    grep -q "FLAC cannot be read from a pipe; give a file or WAV/AU/raw on the pipe" "$scratch/err"

# A damaged MP3: one reason, Kelvory's, and none of the library's own lines.
if sox -n -r 8000 -c 1 "$scratch/tone.mp3" synth 3 sine 800 2>/dev/null; then
    head -c 50 "$scratch/tone.mp3" >"$scratch/cut.mp3"
    "$listen" "$scratch/cut.mp3" >"$scratch/out" 2>"$scratch/err"
    check "a damaged MP3 is called so" grep -q "damaged MP3 file" "$scratch/err"
    check "and nothing else is said" test "$(wc -l <"$scratch/err")" -eq 1
fi

# A full disk: the write's own reason.
"$listen" "$scratch/pass.wav" >/dev/full 2>"$scratch/err"
check "a full disk says so" grep -q "No space left on device" "$scratch/err"

end_checks
