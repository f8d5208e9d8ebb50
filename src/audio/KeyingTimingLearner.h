// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GroupDecision.h"
#include "KeyingEvidence.h"
#include "MorseCode.h"

#include <deque>
#include <optional>

// A timing within one step of the textbook's in every part (as the learner below steps them)
// is the textbook's: noise moves the best of the timings tried by a step now and then, and a
// frame decided in a timing off the textbook's counts each digit as less sure, and hands that
// timing on to the frames after it (in white noise at -10 dB, after one such frame the rest
// were kept whole half as often).
KeyingTiming TextbookIfWithinAStep(const KeyingTiming& timing);

// Follows a keyer's dit, dah, letter gap and word gap through a frame from the groups decided:
// the timing is the one at which the keying of the last groups, each at its best start, fits
// the audio best. All of them together, not a step after each group: one group's fit is
// noisy. The dit and the gaps trade off against each other in "HI HI" (a longer dit and
// shorter gaps fit much alike), so the dit is learnt from the runs of dits inside the digits,
// where nothing else stands in for it; the dah and the letter gap trade off in a group
// (shorter dahs and longer gaps put most elements in the same places), so the dah is learnt
// from each digit at its own start.
class KeyingTimingLearner {
public:
    // Starts again from the timing "HI HI" showed.
    void reset(const KeyingTiming& fromGreeting);
    // A group decided with confidence: question at the group's start, value its value.
    void add(const KeyingEvidence& evidence, const GroupQuestion& question, int value);
    // The timing learnt where the groups show it clearly better than the one "HI HI" showed;
    // that one otherwise. In noise the best of many timings fits a little better by chance,
    // and a timing a little off the keyer's reads a wrong digit now and then.
    const KeyingTiming& timing() const { return shown ? learnt : greeting; }
    // The dit learnt, in samples, where the timing learnt is shown and strong groups showed
    // the dit.
    std::optional<double> unitSamples() const { return shown ? learntUnit : std::nullopt; }

private:
    struct Group {
        GroupQuestion question;
        int value = 0;
    };
    // The fit of the groups kept at a timing, each at the dit it was asked at unless one is
    // given: each group whole, or each digit alone.
    double fit(const KeyingEvidence& evidence, const KeyingTiming& timing,
               std::optional<double> unitSamples, bool digitsAlone) const;
    // The fit of the runs of dits inside the groups' digits at a dit of unitSamples.
    double ditRunsFit(const KeyingEvidence& evidence, const KeyingTiming& timing,
                      double unitSamples) const;

    std::deque<Group> groups;
    KeyingTiming greeting;
    KeyingTiming learnt;
    std::optional<double> learntUnit; // none until a group strong enough shows the dit
    bool shown = false;
};
