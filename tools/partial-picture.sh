#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: tools/partial-picture.sh BUILD-DIR OUTPUT.png
# Takes the README's picture of frames heard in part: the real kelvory window on a virtual X
# display opens a beacon log of 12 frames, four of them heard in part and one with no value
# heard, File, Partial Frames is ticked from the keyboard, then check limits, and the
# window is taken showing frame 5. The theme and scale come from the environment, e.g.
# QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark or QT_SCALE_FACTOR=2 (whole numbers).
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail

build=$(realpath "${1:?usage: partial-picture.sh BUILD-DIR OUTPUT.png}")
output=$(realpath "${2:?usage: partial-picture.sh BUILD-DIR OUTPUT.png}")
kelvory=$build/src/kelvory
# shellcheck source=tools/live-window.sh
source "$(dirname "$0")/live-window.sh"
live_need "$kelvory" Xvfb xdotool import

# A folder of a fixed name, since the window shows the log's path.
work=/tmp/kelvory-partial-picture
rm -rf "$work"
mkdir -p "$work/operator"
pids=()
trap 'live_cleanup; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# A pass as Kelvory's decoder logs it, the +X panel current rising and falling: frame 5
# lost a digit of it and of a temperature, frame 6 only a row digit, frame 8 a digit of it,
# of the half-battery voltage and of the calibration, and frame 10 every digit.
awk 'BEGIN {
    split("62 58 55 57 63 70 76 80 78 71 66 61", panel, " ")
    print "# Kelvory 0.9 beacon log of pass.flac"
    for (f = 1; f <= 12; ++f) {
        split("73 " panel[f] " 96 88 97 35 " 11 + f " 55 71 68 90 52 48 41 45 50 43 40 47 60 70 60 40 50", raw, " ")
        line = "HI HI"
        for (k = 0; k < 24; ++k) {
            group = sprintf("%d%02d", int(k / 4) + 1, raw[k + 1])
            if (f == 5 && k == 1) group = substr(group, 1, 2) "?"
            if (f == 5 && k == 13) group = "4??"
            if (f == 6 && k == 1) group = "?" substr(group, 2)
            if (f == 8 && k == 1) group = substr(group, 1, 1) "?" substr(group, 3)
            if (f == 8 && k == 9) group = "3?8"
            if (f == 8 && k == 23) group = "6??"
            if (f == 10) group = "???"
            line = line " " group
        }
        printf "# 0:%02d:%02d tone 1100 Hz, 30.0 wpm, SNR 3.0 dB in 2500 Hz\n", (f - 1) * 52 / 60, (f - 1) * 52 % 60
        print line
    }
}' >"$work/pass1.txt"

scale=${QT_SCALE_FACTOR:-1}
live_display 1920x1700
HOME=$work/operator XDG_CONFIG_HOME=$work/operator/.config QT_QPA_PLATFORM=xcb "$kelvory" \
    >"$work/kelvory.out" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kelvory$' | head -n 1)
sleep 1

# The menu bar from the keyboard: Alt, then Down opens File on its first item.
file_menu() {
    xdotool windowfocus --sync "$window"
    sleep 0.3
    xdotool key alt
    sleep 0.3
    xdotool key Down
    sleep 0.3
}
# A click at a place of the window as drawn at 96 dots per inch.
click() {
    xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)) click 1
    sleep 0.3
}

file_menu
xdotool key Return # Open
sleep 1.5
xdotool type --delay 20 "$work/pass1.txt"
xdotool key Return
sleep 2
file_menu
xdotool key Down Down Down Down Return # Partial Frames
sleep 1.5
click 490 706 # check limits
for _ in 1 2 3 4; do
    click 754 710 # the scroll bar's right arrow
done
sleep 1
import -window "$window" "$output"
