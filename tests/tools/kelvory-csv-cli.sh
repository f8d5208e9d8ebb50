#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives kelvory-csv as a user does: its output, its exit status and its messages.
# Usage: kelvory-csv-cli.sh PATH-TO-kelvory-csv FIXTURE-DIR
set -u
tool=$(realpath "$1")
fixtures=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$tool" "$fixtures/pass-17-frames.log" >"$scratch/out.csv" 2>"$scratch/err"
check "a log exits 0" test $? -eq 0
check "a header and 17 rows" test "$(grep -c $'\r$' "$scratch/out.csv")" -eq 18
check "the first row" grep -q $'^2153.50;610.00;570.00;' "$scratch/out.csv"
check "nothing on standard error" test ! -s "$scratch/err"

"$tool" - <"$fixtures/pass-cr-only.log" >"$scratch/stdin.csv"
check "standard input" test "$(wc -l <"$scratch/stdin.csv")" -eq 3

"$tool" "$fixtures/pass-utf8-slashed-zero.log" >"$scratch/utf8.csv"
check "slashed zeros in UTF-8" grep -q $'^0.00;1770.00;' "$scratch/utf8.csv"

# A frame copied in six rows of four groups.
printf 'HI HI 101 102 103 104\r\n105 106 107 108\r\n109 110 111 112\r\n113 114 115 116\r\n117 118 119 120\r\n121 122 123 124\r\n' >"$scratch/rows.log"
"$tool" --join "$scratch/rows.log" >"$scratch/rows.csv"
check "--join joins a split frame" test "$(wc -l <"$scratch/rows.csv")" -eq 2
"$tool" "$scratch/rows.log" >"$scratch/rows.csv"
check "without --join a split frame is none" test "$(wc -l <"$scratch/rows.csv")" -eq 1
"$tool" --join - <"$scratch/rows.log" >"$scratch/rows.csv"
check "--join on standard input" test "$(wc -l <"$scratch/rows.csv")" -eq 2

"$tool" "$scratch/missing.log" >/dev/null 2>"$scratch/err"
check "a missing log exits 1" test $? -eq 1
check "one line naming the log" test "$(wc -l <"$scratch/err")" -eq 1 -a -n "$(grep missing.log "$scratch/err")"

"$tool" "$scratch" >/dev/null 2>&1
check "a folder exits 1" test $? -eq 1

"$tool" >/dev/null 2>&1
check "no log exits 2" test $? -eq 2
"$tool" a b >/dev/null 2>&1
check "two logs exit 2" test $? -eq 2
"$tool" --frobnicate >/dev/null 2>&1
check "an unknown option exits 2" test $? -eq 2
"$tool" --help | grep -q '^Usage: kelvory-csv'
check "--help" test $? -eq 0
"$tool" --version | grep -q '^kelvory-csv [0-9]'
check "--version" test $? -eq 0

frame=$(printf 'HI HI'; for k in $(seq 1 24); do printf ' 1%02d' "$k"; done)
rows() { # the number of rows (lines after the header) in a CSV file
    local lines
    lines=$(wc -l <"$1")
    echo $((lines > 0 ? lines - 1 : 0))
}
wait_for_rows() { # file, count: waits up to 20 s for the file to hold that many rows
    local i
    for i in $(seq 1 200); do
        test "$(rows "$1")" -ge "$2" && return 0
        sleep 0.1
    done
    return 1
}

# Streams: a writer that appends slowly; each row must appear before the writer ends.
mkfifo "$scratch/gate"
(
    printf '%s\r\n' "$frame"
    cat "$scratch/gate" >/dev/null # waits until the test has seen the first row
    printf '%s\r\n' "$frame"
) | "$tool" - >"$scratch/stream.csv" &
reader=$!
check "a row appears while the writer is still writing" wait_for_rows "$scratch/stream.csv" 1
echo >"$scratch/gate"
wait "$reader"
check "standard input as a stream exits 0" test $? -eq 0
check "the second row after the writer ends" test "$(rows "$scratch/stream.csv")" -eq 2

# The stream rule: each line in its own encoding; a file keeps the whole-file rule.
printf 'HI HI 1\xC3\x981 %s\r\nHI HI 1\xD81 %s\r\n' "${frame:10}" "${frame:10}" >"$scratch/mixed.log"
"$tool" - <"$scratch/mixed.log" >"$scratch/mixed.csv"
check "a stream reads each line in its own encoding" \
    test "$(grep -c '^29.50;1930.00;' "$scratch/mixed.csv")" -eq 2
"$tool" "$scratch/mixed.log" >"$scratch/mixed.csv"
check "a file keeps the whole-file rule" test "$(rows "$scratch/mixed.csv")" -eq 1

# Operands that cannot be rewound: a FIFO, a process substitution, /dev/stdin.
printf 'HI HI 1\xD81 %s\r\n' "${frame:10}" >"$scratch/cp1252.log"
mkfifo "$scratch/fifo"
cat "$scratch/cp1252.log" >"$scratch/fifo" &
"$tool" "$scratch/fifo" >"$scratch/fifo.csv"
check "a FIFO" grep -q '^29.50;1930.00;' "$scratch/fifo.csv"
"$tool" <(cat "$scratch/cp1252.log") >"$scratch/subst.csv"
check "a process substitution" grep -q '^29.50;1930.00;' "$scratch/subst.csv"
cat "$scratch/cp1252.log" | "$tool" /dev/stdin >"$scratch/devstdin.csv"
check "/dev/stdin on a pipe" grep -q '^29.50;1930.00;' "$scratch/devstdin.csv"
"$tool" "$fixtures/pass-17-frames.log" >"$scratch/file.csv"
"$tool" - <"$fixtures/pass-17-frames.log" >"$scratch/piped.csv"
check "a file and the same bytes as a stream give the same table" \
    cmp -s "$scratch/file.csv" "$scratch/piped.csv"

# File names: one that starts with '-' after '--', one that is not valid UTF-8.
cp "$fixtures/pass-17-frames.log" "$scratch/-dash.log"
(cd "$scratch" && "$tool" -- -dash.log >dash.csv)
check "-- before a name starting with '-'" test "$(rows "$scratch/dash.csv")" -eq 17
cp "$fixtures/pass-17-frames.log" "$scratch/$(printf 'pass\xD8.log')"
"$tool" "$scratch/$(printf 'pass\xD8.log')" >"$scratch/latin.csv"
check "a file name that is not UTF-8" test "$(rows "$scratch/latin.csv")" -eq 17

# Output that cannot be written.
for option in --help --version; do
    "$tool" "$option" >/dev/full 2>"$scratch/err"
    check "$option to a full device exits 1" test $? -eq 1
    check "$option to a full device says why" test -s "$scratch/err"
done
"$tool" "$fixtures/pass-17-frames.log" >/dev/full 2>/dev/null
check "a table to a full device exits 1" test $? -eq 1

# --follow.
"$tool" --follow - </dev/null >/dev/null 2>&1
check "--follow - is wrong usage" test $? -eq 2
"$tool" --follow "$scratch/nothing.log" >/dev/null 2>&1
check "--follow of a missing log exits 1" test $? -eq 1
log=$scratch/growing.log
printf '%s\r\n' "$frame" >"$log"
"$tool" --follow "$log" >"$scratch/follow.csv" 2>"$scratch/follow.err" &
follower=$!
check "--follow prints the frames already there" wait_for_rows "$scratch/follow.csv" 1
printf '%s\r\n' "$frame" >>"$log"
check "--follow prints a frame appended later" wait_for_rows "$scratch/follow.csv" 2
: >"$log"
printf '%s\r\n' "$frame" >>"$log"
check "--follow reads a truncated log again" wait_for_rows "$scratch/follow.csv" 3
check "--follow says the log was truncated" grep -q truncated "$scratch/follow.err"
printf '%s\r\n%s' "$frame" "$frame" >"$scratch/new.log"
mv "$scratch/new.log" "$log"
check "--follow reads a replaced log" wait_for_rows "$scratch/follow.csv" 4
kill -TERM "$follower"
wait "$follower"
check "--follow exits 0 on SIGTERM" test $? -eq 0
check "--follow scans the unfinished last line at the end" test "$(rows "$scratch/follow.csv")" -eq 5
check "--follow prints the header once" test "$(grep -c '^Solar' "$scratch/follow.csv")" -eq 1

end_checks
