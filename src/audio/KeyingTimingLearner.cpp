// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyingTimingLearner.h"

#include <algorithm>
#include <array>

namespace {

// The groups the timing is fitted to: the last few, so it follows a keyer that wanders.
constexpr std::size_t GroupsFitted = 8;
// Each part is tried two steps each side, twice over after each group: dahs of 2.5 to 3.5
// dits are told apart to a fortieth of a dit (a group holds up to fifteen dahs).
struct PartSteps {
    double KeyingTiming::*member;
    double step;
    double low;
    double high;
};
constexpr PartSteps Dah{&KeyingTiming::dahUnits, 0.025, 2.3, 3.7};
constexpr std::array<PartSteps, 2> Gaps{
    {{&KeyingTiming::letterGapUnits, 0.05, 1.8, 5.5}, {&KeyingTiming::wordGapUnits, 0.1, 4.5, 13}}};
constexpr int Rounds = 2;
// How much better (in amplitudes over the noise's, per group) the groups must fit the
// timing learnt than the one "HI HI" showed. Noise alone lends the best of the timings tried
// up to about 0.14 at -10 dB.
constexpr double ShownGainPerGroup = 0.15;
// No fewer groups show it: one group's keying is noisy.
constexpr std::size_t MinGroupsShown = 4;

} // namespace

void KeyingTimingLearner::reset(const KeyingTiming& fromGreeting)
{
    greeting = fromGreeting;
    learnt = fromGreeting;
    groups.clear();
    shown = false;
}

double KeyingTimingLearner::fit(const KeyingEvidence& evidence, const KeyingTiming& timing,
                                bool digitsAlone) const
{
    // Each group (or digit) at its best start near the decision's: that start is on the
    // decision's grid, and a start a little off tilts the fit.
    double sum = 0;
    for (const Group& group : groups) {
        GroupQuestion asked = group.question;
        asked.timing = timing;
        const int reach = std::max(2, int(group.question.unitSamples / 5));
        for (int digit = digitsAlone ? 0 : -1; digit < (digitsAlone ? 3 : 0); ++digit) {
            double best = -1e300;
            for (int shift = -reach; shift <= reach; ++shift) {
                asked.startSample = group.question.startSample + shift;
                best = std::max(best, KeyingFit(evidence, asked, group.value, digit));
            }
            sum += best;
        }
    }
    return sum;
}

void KeyingTimingLearner::add(const KeyingEvidence& evidence, const GroupQuestion& question,
                              int value)
{
    groups.push_back({question, value});
    if (groups.size() > GroupsFitted) {
        groups.pop_front();
    }
    auto learn = [&](const PartSteps& part, bool digitsAlone) {
        const double now = learnt.*part.member;
        double bestFit = -1e300;
        double bestValue = now;
        for (int k = -2; k <= 2; ++k) {
            KeyingTiming tried = learnt;
            tried.*part.member = std::clamp(now + k * part.step, part.low, part.high);
            const double f = fit(evidence, tried, digitsAlone);
            if (f > bestFit) {
                bestFit = f;
                bestValue = tried.*part.member;
            }
        }
        learnt.*part.member = bestValue;
    };
    // The dah from each digit at its own best start, where the gaps cannot stand in for it;
    // then the gaps from the groups whole.
    for (int round = 0; round < Rounds; ++round) {
        learn(Dah, true);
        for (const PartSteps& part : Gaps) {
            learn(part, false);
        }
    }
    const double gain = fit(evidence, learnt, false) + fit(evidence, learnt, true) -
                        fit(evidence, greeting, false) - fit(evidence, greeting, true);
    shown = groups.size() >= MinGroupsShown && gain >= ShownGainPerGroup * double(groups.size());
}
