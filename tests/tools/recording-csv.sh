#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kelvory-csv given a recording: the table of the log kelvory-listen prints for it, byte
# for byte, and a clear failure for a recording that cannot be decoded.
# Usage: recording-csv.sh PATH-TO-kelvory-csv PATH-TO-kelvory-listen PATH-TO-beacon_synth
set -u
csv=$(realpath "$1")
listen=$(realpath "$2")
synth=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

seed=11
"$synth" --frames 3 --seed "$seed" pass.wav >keyed.txt 2>synth.err
check "beacon_synth writes a recording" test -s pass.wav

"$csv" pass.wav >direct.csv 2>direct.err
check "a recording exits 0" test $? -eq 0
"$listen" pass.wav 2>/dev/null >pass.log
"$csv" - <pass.log >piped.csv
check "the same bytes as kelvory-listen piped into kelvory-csv -" cmp direct.csv piped.csv
# Two empty tables would also be equal: the log must hold frames, and each is a row.
frames=$(grep -c '^HI HI' pass.log)
check "the log holds frames" test "$frames" -gt 0
check "a header and a row for each frame line of the log" \
    test "$(grep -c $'\r$' direct.csv)" -eq $((frames + 1))
check "nothing on standard error" test ! -s direct.err
"$csv" --join pass.wav >joined.csv
"$listen" pass.wav 2>/dev/null | "$csv" --join - >joined-piped.csv
check "--join: the same bytes as the pipe" cmp joined.csv joined-piped.csv

# Judged by content, not by name.
cp pass.wav pass.txt
"$csv" pass.txt >named-txt.csv
check "a recording named .txt is decoded" cmp direct.csv named-txt.csv
"$csv" - <pass.wav >stdin.csv
check "standard input is always text: a header alone" test "$(wc -l <stdin.csv)" -eq 1
printf '\xff\xfe' >bom.wav
printf 'HI HI 101\r\n' | iconv -t UTF-16LE >>bom.wav
"$csv" bom.wav >bom.csv 2>bom.err
check "a file with a byte-order mark is text, whatever its name" test $? -eq 0 -a ! -s bom.err

# A recording that cannot be decoded: exit 1 with the reason, and no table at all.
for damaged in "RIFF\x24\x10\0\0WAVEjunk" "fLaC\0\0\0\x22" "OggS\0\2junk"; do
    printf "$damaged" >damaged.wav
    "$csv" damaged.wav >damaged.csv 2>damaged.err
    check "a damaged recording ($damaged) exits 1" test $? -eq 1
    check "no table for it" test ! -s damaged.csv
    check "the reason names it" grep -q "damaged.wav" damaged.err
done

"$csv" --follow pass.wav >/dev/null 2>follow.err
check "--follow of a recording is wrong usage" test $? -eq 2
check "--follow says why" grep -q "recording" follow.err

end_checks
