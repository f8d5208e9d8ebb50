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

# A frame copied in six rows of four groups, each led by its row digit.
printf 'HI HI 101 102 103 104\r\n205 206 207 208\r\n309 310 311 312\r\n413 414 415 416\r\n517 518 519 520\r\n621 622 623 624\r\n' >"$scratch/rows.log"
"$tool" --join "$scratch/rows.log" >"$scratch/rows.csv"
check "--join joins a split frame" test "$(wc -l <"$scratch/rows.csv")" -eq 2
"$tool" "$scratch/rows.log" >"$scratch/rows.csv"
check "without --join a split frame is none" test "$(wc -l <"$scratch/rows.csv")" -eq 1
"$tool" --join - <"$scratch/rows.log" >"$scratch/rows.csv"
check "--join on standard input" test "$(wc -l <"$scratch/rows.csv")" -eq 2

# The running text of a CW decoder program: two frames on one line among noise letters,
# wrapped at the program's width wherever that falls.
beacon=$(printf 'HI HI'; for k in $(seq 0 23); do printf ' %d%02d' $((k / 4 + 1)) $((k + 10)); done)
printf 'E T %s EE %s T HI HI 1\n' "$beacon" "$beacon" | fold -w 37 >"$scratch/running.log"
"$tool" --join "$scratch/running.log" >"$scratch/running.csv"
check "--join finds the frames in running text" \
    test "$(grep -c '^295.00;1750.00;1730.00;' "$scratch/running.csv")" -eq 2
"$tool" --join - <"$scratch/running.log" >"$scratch/running.csv"
check "--join finds the frames in running text on standard input" \
    test "$(grep -c '^295.00;1750.00;' "$scratch/running.csv")" -eq 2
"$tool" "$scratch/running.log" >"$scratch/running.csv"
check "without --join running text gives no frame" test "$(wc -l <"$scratch/running.csv")" -eq 1

# A log read as UTF-8 from its first byte outside ASCII holds its rows until its end: more
# rows than the program keeps in memory, written in order when the log proves to be UTF-8,
# and left out when a Windows-1252 byte at the end makes all of it Windows-1252.
slashed=${beacon//0/Ø}
{
    for _ in $(seq 20); do printf '%s\r\n' "$beacon"; done
    for _ in $(seq 8000); do printf '%s\r\n' "$slashed"; done
} >"$scratch/held.log"
"$tool" "$scratch/held.log" >"$scratch/held.csv"
"$tool" - <"$scratch/held.log" >"$scratch/held-stream.csv"
check "held rows of a UTF-8 log are all written" test "$(wc -l <"$scratch/held.csv")" -eq 8021
check "held rows are written in order" cmp -s "$scratch/held.csv" "$scratch/held-stream.csv"
printf 'QRM \xD8\r\n' >>"$scratch/held.log"
"$tool" "$scratch/held.log" >"$scratch/held.csv"
check "held rows of a Windows-1252 log are left out" test "$(wc -l <"$scratch/held.csv")" -eq 21

# UTF-16 on a stream, in both byte orders, written in two pieces cut inside a unit.
for order in LE BE; do
    printf '%s\r\n' "$beacon" | iconv -f ASCII -t "UTF-16$order" >"$scratch/utf16.body"
    if [ "$order" = LE ]; then mark='\xFF\xFE'; else mark='\xFE\xFF'; fi
    (
        printf "$mark"
        head -c 51 "$scratch/utf16.body"
        sleep 0.3 # the reader sees the odd byte alone at the end of a read
        tail -c +52 "$scratch/utf16.body"
    ) | timeout 10 "$tool" - >"$scratch/utf16.csv"
    check "UTF-16$order on a stream, a unit cut by the pipe" \
        grep -q '^295.00;1750.00;1730.00;' "$scratch/utf16.csv"
done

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

# A follower is run without timeout(1), which would signal its whole process group and
# so the sanitizers' leak checker at exit too. stop PID: SIGTERM, then SIGKILL if it has
# not ended within 10 s; returns its exit status.
stop() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null
    for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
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

# Frames heard in part: with --partial, from a file, a stream or a FIFO alike, with an
# empty field for each value not heard; without it, a line with "?" (Kelvory's mark of a
# digit not heard) is no frame, and a hand copy with "x" reads as every frame line.
partial=$fixtures/pass-partial-frames.log
"$tool" --partial "$partial" >"$scratch/partial.csv"
check "--partial counts the frames heard in part" test "$(rows "$scratch/partial.csv")" -eq 5
check "--partial leaves the field of a value not heard empty" \
    test "$(sed -n 3p "$scratch/partial.csv" | cut -d';' -f13-15)" = '14.40;;7.00'
"$tool" --partial - <"$partial" >"$scratch/partial-piped.csv"
check "--partial on standard input" cmp -s "$scratch/partial.csv" "$scratch/partial-piped.csv"
cat "$partial" >"$scratch/fifo" &
"$tool" --join --partial "$scratch/fifo" >"$scratch/partial-fifo.csv"
check "--join --partial on a FIFO" cmp -s "$scratch/partial.csv" "$scratch/partial-fifo.csv"
"$tool" "$partial" >"$scratch/complete.csv"
check "without --partial: the complete frames and the hand copy" \
    test "$(rows "$scratch/complete.csv")" -eq 3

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
timeout 5 "$tool" --follow - </dev/null >/dev/null 2>&1
check "--follow - is wrong usage" test $? -eq 2
"$tool" --follow "$scratch/nothing.log" >/dev/null 2>&1
check "--follow of a missing log exits 1" test $? -eq 1
timeout 5 "$tool" --follow "$scratch" >/dev/null 2>&1
check "--follow of a folder exits 1" test $? -eq 1
if [ "$(id -u)" -ne 0 ]; then # root reads any file
    printf 'x\n' >"$scratch/locked.log"
    chmod 000 "$scratch/locked.log"
    timeout 5 "$tool" --follow "$scratch/locked.log" >/dev/null 2>&1
    check "--follow of an unreadable log exits 1" test $? -eq 1
fi
# Nothing that is not a file can be followed; each must be told at once, not waited on.
mkfifo "$scratch/follow-fifo"
(printf 'x\n'; sleep 8) | timeout 5 "$tool" --follow /dev/stdin >/dev/null 2>"$scratch/err"
check "--follow of a pipe is wrong usage" test $? -eq 2
check "--follow of a pipe says why" grep -q pipe "$scratch/err"
timeout 5 "$tool" --follow "$scratch/follow-fifo" >/dev/null 2>&1
check "--follow of a FIFO is wrong usage" test $? -eq 2
timeout 5 "$tool" --follow <(sleep 8) >/dev/null 2>&1
check "--follow of a process substitution is wrong usage" test $? -eq 2
timeout 5 "$tool" --follow /dev/null >/dev/null 2>&1
check "--follow of a device is wrong usage" test $? -eq 2

# A frame in running text counts as soon as its last digit is read, inside a line that
# has not ended: on standard input and when following.
mkfifo "$scratch/gate2"
(
    printf 'E %s T HI' "$beacon"
    cat "$scratch/gate2" >/dev/null
) | timeout 30 "$tool" --join - >"$scratch/unended.csv" &
reader=$!
check "--join counts a frame inside an unended line on standard input" \
    wait_for_rows "$scratch/unended.csv" 1
echo >"$scratch/gate2"
wait "$reader"
printf 'E ' >"$scratch/unended.log"
"$tool" --join --follow "$scratch/unended.log" >"$scratch/unended.csv" 2>/dev/null &
follower=$!
printf '%s T HI' "$beacon" >>"$scratch/unended.log"
check "--join --follow counts a frame inside an unended line" \
    wait_for_rows "$scratch/unended.csv" 1
stop "$follower"
check "--join --follow exits 0 on SIGTERM" test $? -eq 0

# SIGTERM ends --follow at once, even while a fast writer keeps it reading.
fast=$scratch/fast.log
printf '%s\r\n' "$frame" >"$fast"
# Frame lines, each decoded and printed, are the slowest to read: the writer stays ahead.
yes "$frame" | head -c 100000000 >>"$fast" &
writer=$!
"$tool" --follow "$fast" >/dev/null 2>&1 &
follower=$!
sleep 1
kill -TERM "$follower"
ended=no
for i in $(seq 1 20); do # up to 2 s
    if ! kill -0 "$follower" 2>/dev/null; then
        ended=yes
        break
    fi
    sleep 0.1
done
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
check "--follow ends within a second or two of SIGTERM beside a fast writer" test "$ended" = yes
stop "$follower"
check "--follow beside a fast writer exits 0 on SIGTERM" test $? -eq 0
rm -f "$fast"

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
stop "$follower"
check "--follow exits 0 on SIGTERM" test $? -eq 0
check "--follow scans the unfinished last line at the end" test "$(rows "$scratch/follow.csv")" -eq 5
check "--follow prints the header once" test "$(grep -c '^Solar' "$scratch/follow.csv")" -eq 1

end_checks
