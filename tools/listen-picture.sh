#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: tools/listen-picture.sh BUILD-DIR OUTPUT.png
# Takes the README's picture of the Listen window: the real kelvory window on a virtual X
# display listens, through a sound server of its own, to a short synthetic pass (30 wpm,
# 1100 Hz, SNR 12 dB), and the window is taken a few seconds after the first frame was heard.
# The theme and scale come from the environment, e.g. QT_QPA_PLATFORMTHEME=gtk3
# GTK_THEME=Adwaita:dark or QT_SCALE_FACTOR=2. Needs the tests built (the synthesiser),
# pulseaudio, pulseaudio-utils, xvfb, xdotool and imagemagick.
set -euo pipefail

build=$(realpath "${1:?usage: listen-picture.sh BUILD-DIR OUTPUT.png}")
output=$(realpath "${2:?usage: listen-picture.sh BUILD-DIR OUTPUT.png}")
kelvory=$build/src/kelvory
synth=$build/tests/support/beacon_synth
# shellcheck source=tools/live-window.sh
source "$(dirname "$0")/live-window.sh"
live_need "$kelvory" "$synth" pulseaudio pactl paplay Xvfb xdotool import

work=$(mktemp -d /tmp/kelvory.XXXXXX)
pids=()
trap 'live_cleanup; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# 20 s before the first frame, so that the waterfall's minute holds the frame and the
# keying after it.
"$synth" --frames 2 --wpm 30 --snr 12 --tone 1100 --lead 20 --seed 5 "$work/pass.wav" >/dev/null
live_sound_server "$work/pulse"
live_display 1920x1440
live_listen "$kelvory" "$work/operator" "$work/kelvory.out"
listen=$(timeout 10 xdotool search --sync --onlyvisible --name '^Listen$' | head -n 1)
paplay --device=beacon --latency-msec=500 "$work/pass.wav" &
pids+=($!)
for ((i = 0; i < 1200; ++i)); do
    grep -q '^HI HI' "$log" && break
    sleep 0.1
done
grep -q '^HI HI' "$log" || {
    echo "listen-picture.sh: no frame was heard" >&2
    exit 1
}
sleep 12
import -window "$listen" "$output"
