#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kelvory started where there is no graphical session: one line of its own that says the
# window needs one and where the command-line programs are, and status 1, instead of Qt's
# abort; a platform chosen by hand (as the offscreen tests choose it) still opens the window.
# Usage: kelvory-without-display.sh PATH-TO-kelvory PATH-TO-kelvory-csv
set -u
kelvory=$(realpath "$1")
tools_folder=$(dirname "$(realpath "$2")")
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch")

"${no_display[@]}" "$kelvory" >out 2>err </dev/null
check "no display: status 1" test $? -eq 1
check "no display: one line on standard error" test "$(wc -l <err)" -eq 1
check "no display: it says the window needs a graphical session" \
    grep -q '^kelvory: the window needs a graphical session' err
check "no display: it names the folder of kelvory-csv and kelvory-listen" \
    grep -qF "kelvory-listen in $tools_folder " err
check "no display: nothing on standard output" test ! -s out
"${no_display[@]}" DISPLAY= WAYLAND_DISPLAY= "$kelvory" >/dev/null 2>err </dev/null
check "empty DISPLAY and WAYLAND_DISPLAY count as none" test $? -eq 1

# A platform chosen by hand is Qt's to judge: the window opens (still open when the
# timeout ends it, status 124).
"${no_display[@]}" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    timeout 8 "$kelvory" >/dev/null 2>err </dev/null
check "QT_QPA_PLATFORM=offscreen opens the window" test $? -eq 124
"${no_display[@]}" ASAN_OPTIONS=detect_leaks=0 \
    timeout 8 "$kelvory" -platform offscreen >/dev/null 2>err </dev/null
check "-platform offscreen opens the window" test $? -eq 124

end_checks
