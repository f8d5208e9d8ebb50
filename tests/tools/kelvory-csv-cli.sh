#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives kelvory-csv as a user does: its output, its exit status and its messages.
# Usage: kelvory-csv-cli.sh PATH-TO-kelvory-csv FIXTURE-DIR
set -u
tool=$1
fixtures=$2
passed=0
failed=0

check() { # name, then a command that succeeds when the case holds
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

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

echo "$passed passed, $failed failed"
test "$failed" -eq 0
