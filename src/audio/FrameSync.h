// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyingEvidence.h"
#include "MorseCode.h"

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
    KeyingTiming timing;
    double snr = 0; // key-down energy per dit over the noise
    // Its key-up dits hold no more than noise: a match a few dits off the keying, or on
    // other keying, has key down in them.
    bool gapsQuiet = false;
};

// How much higher (in noise deviations) a match must score in another timing to be taken
// over one in the timing given (the textbook's, or the one heard lately): in noise the best
// of many timings scores a little higher by chance.
inline constexpr double TimingScoreGain = 3;

// Dits from "HI HI"'s first element to the end of the first group's row digit.
double SyncSpanUnits(const KeyingTiming& timing = {});
// Dits from "HI HI"'s first element to the first group's first element.
double SyncToFirstGroupUnits(const KeyingTiming& timing = {});

SyncMatch ScoreSync(const KeyingEvidence& evidence, std::int64_t startSample, double unitSamples,
                    const KeyingTiming& timing = {});

// The best match with a start in [from, to] over the given dit lengths (refined, and never
// before from), keyed in the given timing; learnTiming: in whatever timing a keyer may have
// (dahs of 2.5-3.5 dits, letter gaps of 2-5, word gaps of 5-12), learnt from the match.
SyncMatch FindSync(const KeyingEvidence& evidence, std::int64_t from, std::int64_t to,
                   std::span<const double> unitSamples, const KeyingTiming& timing = {},
                   bool learnTiming = false);

// The best match near a found one: every sample within a dit, and dit lengths within 3%; no
// start before earliest (a search that goes on after a start it refused must not come back
// to it).
SyncMatch RefineSync(const KeyingEvidence& evidence, const SyncMatch& rough,
                     std::int64_t earliest = 0);

// The keyer's timing of a match refined with its start and dit: the gaps and the dit trade
// off against each other (a longer dit and shorter gaps fit much alike), so they are searched
// together, the letter gap within a quarter of a dit and the word gap within half a dit; the
// dah (only the first row digit holds dahs) over 2.5-3.5 dits, then within a tenth of a dit of
// the one found. A timing known from the groups of a frame heard lately is kept, and only the
// start and the dit refined: "HI HI" alone, all dits and gaps, let the gaps trade against the
// dit, and a frame begun at gaps a tenth of a dit long and a dit 3% short read a digit wrong.
SyncMatch RefineTiming(const KeyingEvidence& evidence, const SyncMatch& rough,
                       std::int64_t earliest = 0, bool timingKnown = false);
