#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the seed corpus of the recording fuzz target: the first second of a synthetic pass
# ("HI HI" at 30 wpm in noise, 8 kHz), once in each format libsndfile reads, so that the
# fuzzer starts inside every decoder's header and packet parsing. The files are kept in the
# tree; run this again only to remake them. Usage: make-recording-corpus.sh BEACON_SYNTH
set -euo pipefail
synth=${1:?usage: make-recording-corpus.sh BEACON_SYNTH}
corpus="$(dirname "$0")/corpus"
mkdir -p "$corpus"
for extension in wav rf64 au flac ogg opus mp3; do
    "$synth" --frames 1 --wpm 30 --tone 800 --lead 0.1 --snr 10 --seed 7 --cut 1 \
        "$corpus/beacon.$extension" >/dev/null
done
ls -l "$corpus"
