#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each program's --help gives the same synopsis as its manual page, and the program
# accepts every command line that synopsis stands for: each [optional part] left out and
# put in, each "A | B" as A and as B, run on real operands.
# Usage: help-synopsis.sh SOURCE-DIR PATH-TO-kelvory PATH-TO-kelvory-csv
#        PATH-TO-kelvory-listen PATH-TO-beacon_synth
set -u
source_dir=$(realpath "$1")
declare -A program=([kelvory]=$(realpath "$2") [kelvory-csv]=$(realpath "$3")
    [kelvory-listen]=$(realpath "$4"))
synth=$(realpath "$5")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

log=$source_dir/tests/fixtures/pass-17-frames.log
"$synth" --frames 1 --wpm 30 --snr 20 --seed 3 pass.wav >/dev/null
"$synth" --frames 1 --wpm 30 --snr 20 --seed 3 --rate 8000 pass.raw >/dev/null
check "beacon_synth writes the recordings" test -s pass.wav -a -s pass.raw

# The synopsis lines of --help: "Usage: " and the lines under it that name the program.
help_synopsis() {
    "${program[$1]}" --help | sed -n -E "1s/^Usage: +//p; 2,\$s/^ +($1( |\$))/\\1/p"
}

# The SYNOPSIS of the manual page as man renders it, one form a line.
man_synopsis() {
    MANWIDTH=200 man -l "$source_dir/packaging/man/$1.1" 2>/dev/null |
        sed -n '/^SYNOPSIS/,/^[A-Z]/{/^ /p}' | sed -E 's/^ +//; s/ +$//; s/ +/ /g'
}

# Every command line a synopsis line stands for.
expand() {
    local line=$1 before part after
    if [[ $line =~ ^(.*)\[([^]]*)\](.*)$ ]]; then
        before=${BASH_REMATCH[1]} part=${BASH_REMATCH[2]} after=${BASH_REMATCH[3]}
        expand "$before$after"
        expand "$before$part$after"
    elif [[ $line =~ ^(.* )([^ ]+)\ \|\ ([^ ]+)(.*)$ ]]; then
        before=${BASH_REMATCH[1]} part=${BASH_REMATCH[3]} after=${BASH_REMATCH[4]}
        expand "$before${BASH_REMATCH[2]}$after"
        expand "$before$part$after"
    else
        tr -s ' ' <<<"$line"
    fi
}

# Runs one command line with real operands; prints how it ended: "ok", or why not.
run_form() {
    local name=$1
    shift
    local -a arguments=()
    local input=/dev/null word
    for word in "$@"; do
        case $word in
        LOG) arguments+=("$log") ;;
        RECORDING) arguments+=(pass.wav) ;;
        N) arguments+=(8000) ;;
        -)
            arguments+=(-)
            if [[ $name == kelvory-csv ]]; then
                input=$log
            elif [[ " $* " == *" --rate "* ]]; then
                input=pass.raw
            else
                input=pass.wav
            fi
            ;;
        *) arguments+=("$word") ;;
        esac
    done
    local status
    if [[ $name == kelvory && ${#arguments[@]} -eq 0 ]]; then
        # The window: still open after some seconds means it took the command line.
        HOME=$scratch QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
            timeout 8 "${program[$name]}" >out 2>err </dev/null
        status=$?
        [[ $status -eq 124 ]] && echo ok || echo "the window ended with status $status"
        return
    fi
    if [[ " ${arguments[*]} " == *" --follow "* ]]; then
        # Following goes on until a signal ends it, with status 0.
        "${program[$name]}" "${arguments[@]}" >out 2>err <"$input" &
        local follower=$!
        sleep 3
        kill -TERM "$follower"
        wait "$follower"
        status=$?
    else
        "${program[$name]}" "${arguments[@]}" >out 2>err <"$input"
        status=$?
    fi
    if [[ $status -ne 0 ]]; then
        echo "status $status: $(head -n 1 err)"
    elif [[ ! -s out ]]; then
        echo "nothing printed"
    else
        echo ok
    fi
}

for name in kelvory kelvory-csv kelvory-listen; do
    help_synopsis "$name" >"$name.help"
    man_synopsis "$name" >"$name.man"
    check "$name --help has a synopsis" test -s "$name.help"
    check "$name --help and $name(1) give the same synopsis" diff -u "$name.man" "$name.help"
    while IFS= read -r line; do
        while IFS= read -r form; do
            read -r -a words <<<"$form"
            outcome=$(run_form "$name" "${words[@]:1}")
            check "'$form' (from '$line'): $outcome" test "$outcome" = ok
        done < <(expand "$line")
    done <"$name.help"
done

end_checks
