// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyingEvidence.h"
#include "MorseCode.h"

#include <array>
#include <cstdint>
#include <vector>

// The soft decision of one three-digit group: every value 000–999 keyed from a start near
// the expected one, followed by the word gap and the next group's row digit, scored by the
// summed key-down evidence of all its elements; the best is the decision, and each digit's
// margin is how much better the best is than the best value with another digit there.
struct GroupDecision {
    int value = 0; // 0–999
    // In nats. With a row digit asked for, the first margin is how much better the best value
    // with that row digit is than the best with another: below zero when another row fits
    // the audio better.
    std::array<double, 3> margins{};
    std::array<bool, 3> present{}; // every element of the digit shows key down
    // A dropout lies within the digit or the gaps beside it: what is left of it may spell
    // another digit, so it is not heard, though the timing goes on through it.
    std::array<bool, 3> lost{};
    // How much better the best value is than the best value of another length: the next
    // group's start is sure only when this is large.
    double lengthMargin = 0;
    // The lengths (in dits) of the values within marginNats of the best, the best's first.
    std::vector<double> plausibleUnits;
    double score = 0; // the best value's evidence
    // The same with the keying free to wander (the score itself when it was not weighed so).
    double wanderingScore = 0;
    int shiftSamples = 0; // the best start, from the expected one
    // How far the keying wandered from the timing by the value's last digit, in samples.
    double wanderedSamples = 0;
    double snr = 0; // the decided elements' mean energy above the noise
    // Each decided key-down dit's energy over the noise, in time order (none lost or unheard).
    std::vector<double> keyDownEnergies;
    // The gaps of the decided value (and the word gap after it) hold no more than noise:
    // a decision made a few dits off the keying still finds a best value, but its gaps
    // then hold key down.
    bool gapsQuiet = false;
    double units = 0; // the group's length in dits
};

struct GroupQuestion {
    double startSample = 0; // where the group's first element is expected
    double unitSamples = 0; // one dit
    KeyingTiming timing;
    int maxShiftSamples = 2;
    double snr = 1;         // expected key-down energy per dit, over the noise
    int rowDigit = -1;      // the group's own row digit when known, -1: any
    int nextRowDigit = -1;  // the row digit keyed after the word gap, -1: none
    double marginNats = 10; // what counts as a plausible rival
    // Each element and gap of the keyer may be off the timing by up to this share of its
    // length: the digits are also weighed with the keying free to wander so far (0: not).
    double elementJitter = 0.1;
    // Weighed so even where no digit is sure as the timing has it (to compare places).
    bool alwaysWander = false;
    // How far each side (in dits) a dit's neighbours are read for the tone's phase there.
    int phaseReachUnits = 2;
    // When the group is weighed at several places, each is weighed over the same audio: the
    // dits from commonFromSample to the group's start, and from its span's end to
    // commonToSample, count in its score as keying nothing is known of. Otherwise a place
    // that reaches back over the last group's keying gains from it.
    double commonFromSample = 0;
    double commonToSample = 0;
};

// The samples after startSample the decision needs (the longest value, the word gap and the
// next row digit).
double GroupSpanSamples(const GroupQuestion& question);

GroupDecision DecideGroup(const KeyingEvidence& evidence, const GroupQuestion& question);

// How well a value keyed in the question's timing from its start, with its word gap and the
// next row digit, fits the audio: its key-down dits' energy less its gaps'. A timing off the
// keyer's puts key down into gaps and gaps under elements, and fits worse. onlyDigit 0-2:
// that digit alone (with a dit of gap each side), where the timing puts it.
double KeyingFit(const KeyingEvidence& evidence, const GroupQuestion& question, int value,
                 int onlyDigit = -1);

// Whether the word gap before a group starting at groupStart holds no more than noise, beside
// key down of keyDownAbove over the noise per dit: a place a few dits into a group (its first
// elements before it) has key down there.
bool WordGapQuietBefore(const KeyingEvidence& evidence, double groupStart, double unitSamples,
                        const KeyingTiming& timing, double keyDownAbove);
