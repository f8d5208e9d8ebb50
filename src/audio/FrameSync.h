// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyingEvidence.h"

#include <cstdint>
#include <span>

// The search for a frame's start: "HI HI", the word gap and the first row digit (1), a
// fixed pattern of 57 dits, matched at every start and speed. The score is how far the
// mean energy of its key-down dits stands above that of its key-up dits, in standard
// deviations of noise alone.
struct SyncMatch {
    double score = 0;
    std::int64_t startSample = 0;
    double unitSamples = 0;
    double snr = 0; // key-down energy per dit over the noise
    // Its key-up dits hold no more than noise: a match a few dits off the keying, or on
    // other keying, has key down in them.
    bool gapsQuiet = false;
};

// Dits from "HI HI"'s first element to the end of the first group's row digit.
int SyncSpanUnits();
// Dits from "HI HI"'s first element to the first group's first element.
int SyncToFirstGroupUnits();

SyncMatch ScoreSync(const KeyingEvidence& evidence, std::int64_t startSample, double unitSamples);

// The best match with a start in [from, to] over the given dit lengths (refined, and never
// before from).
SyncMatch FindSync(const KeyingEvidence& evidence, std::int64_t from, std::int64_t to,
                   std::span<const double> unitSamples);

// The best match near a found one: every sample within a dit, and dit lengths within 3%; no
// start before earliest (a search that goes on after a start it refused must not come back
// to it).
SyncMatch RefineSync(const KeyingEvidence& evidence, const SyncMatch& rough,
                     std::int64_t earliest = 0);
