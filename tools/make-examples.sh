#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: tools/make-examples.sh BUILD-DIR
# Makes the samples in examples/ again, the same bytes each time on the same system: a
# short recording of the synthetic beacon (three frames at 30 wpm, 8 kHz 8-bit FLAC,
# fading by up to 10 dB every 8 s, noise at a level where most digits are still heard)
# and the beacon log kelvory-listen prints for it. BUILD-DIR is a build with the tests (it
# holds the synthesiser), such as build/test; sox converts the synthesiser's WAV.
set -euo pipefail

build=$(realpath "${1:?usage: make-examples.sh BUILD-DIR}")
synth=$build/tests/support/beacon_synth
listen=$build/tools/kelvory-listen
for program in "$synth" "$listen"; do
    [[ -x $program ]] || { echo "make-examples.sh: $program is not built" >&2; exit 1; }
done
cd "$(dirname "$0")/../examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keyed=$work/keyed.txt

# Values a healthy pass could show, every channel within its limits (the calibration group
# 650 is the middle of its range), changing a little from frame to frame: keyed rather than
# drawn at random, so that the limit check of the window shows green on the sample.
frames=$work/frames.txt
cat >"$frames" <<'FRAMES'
HI HI 141 162 188 171 295 234 257 254 372 369 393 358 456 447 461 452 549 521 557 563 667 624 609 650
HI HI 142 163 187 171 295 233 257 256 372 369 393 358 455 446 460 451 548 521 557 563 668 624 609 650
HI HI 140 165 186 172 294 234 258 255 373 370 393 357 455 446 459 451 548 522 556 562 667 625 609 650
FRAMES
# The seed and the settings fix the rest of the audio (tones, speeds, starts, noise); 8-bit
# FLAC keeps it exactly and small: the noise, which takes most of the bytes, at about
# 4 bits a sample instead of 10 in 16-bit samples.
"$synth" --keyed "$frames" --frames 3 --wpm 30 --snr 0 --fading --lead 2 --seed 2026 \
    "$work/pass.wav" >"$keyed"
# No dither (-D), so that the same audio gives the same bytes; 12 dB up first, so that the
# beacon stays well clear of the 8-bit steps.
sox -D "$work/pass.wav" -b 8 ao7-sample.flac gain 12
# Run here, so that the log's first line names the recording without a folder.
"$listen" ao7-sample.flac >ao7-sample.txt
heard=$(grep '^HI HI' ao7-sample.txt | grep -vc '?' || true)
echo "ao7-sample.flac: $(stat -c %s ao7-sample.flac) bytes, $(wc -l <"$keyed") frames keyed;" \
    "ao7-sample.txt: $heard heard whole, $(grep -cF ', heard in part:' ao7-sample.txt || true) in part"
# The decoder writes no frame line it is not sure of; a wrong one would teach a user wrong.
wrong=$(grep '^HI HI' ao7-sample.txt | grep -v '?' | grep -cvxFf "$keyed" || true)
if ((wrong > 0)); then
    echo "make-examples.sh: $wrong frame lines of the log were never keyed" >&2
    exit 1
fi
