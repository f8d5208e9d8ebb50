// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyingTimingLearner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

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
// Steps a little over one, so that a part one step off the textbook's is within it.
constexpr double StepTolerance = 1.01;
// How much better (in amplitudes over the noise's, per group) the groups must fit the
// timing learnt than the one "HI HI" showed. Noise alone lends the best of the timings tried
// up to about 0.14 at -10 dB.
constexpr double ShownGainPerGroup = 0.15;
// No fewer groups show it: one group's keying is noisy.
constexpr std::size_t MinGroupsShown = 4;
// Fewer show it where they fit it by far: with a strong tone a dit a percent or two off moves a
// group's last elements by half a dit, and waiting for four groups lost the frame's place.
constexpr std::size_t MinGroupsShownClearly = 2;
constexpr double ClearGainPerGroup = 1.5;
// The dit is tried three steps of this share each side, the dah and the gaps kept as long as
// they were: the dit "HI HI" showed came out up to 5% long for a keyer off the textbook's gaps,
// and the gaps and dah then learnt in such dits put a digit's last elements a quarter of a
// dit off.
constexpr double DitStep = 0.004;
constexpr int DitSteps = 3;
// The least strength (a key-down dit's energy over the noise) of the groups the dit is learnt
// from: about -6 dB in 2500 Hz at 20 wpm. In deeper noise the runs of dits are too short to
// show it.
constexpr double DitLearntFromSnr = 40;

// The timing with the dit scale times as long and the dah and gaps as long as before.
KeyingTiming WithDitScaled(const KeyingTiming& timing, double scale)
{
    KeyingTiming kept = timing;
    kept.dahUnits = std::clamp(timing.dahUnits / scale, Dah.low, Dah.high);
    for (const PartSteps& part : Gaps) {
        kept.*part.member = std::clamp(timing.*part.member / scale, part.low, part.high);
    }
    return kept;
}

} // namespace

KeyingTiming TextbookIfWithinAStep(const KeyingTiming& timing)
{
    const KeyingTiming textbook;
    const bool withinAStep =
        std::abs(timing.dahUnits - textbook.dahUnits) <= Dah.step * StepTolerance &&
        std::all_of(Gaps.begin(), Gaps.end(), [&](const PartSteps& part) {
            return std::abs(timing.*part.member - textbook.*part.member) <=
                   part.step * StepTolerance;
        });
    return withinAStep ? textbook : timing;
}

void KeyingTimingLearner::reset(const KeyingTiming& fromGreeting)
{
    greeting = TextbookIfWithinAStep(fromGreeting);
    learnt = greeting;
    learntUnit.reset();
    groups.clear();
    shown = false;
}

double KeyingTimingLearner::fit(const KeyingEvidence& evidence, const KeyingTiming& timing,
                                std::optional<double> unitSamples, bool digitsAlone) const
{
    // Each group (or digit) at its best start near the decision's: that start is on the
    // decision's grid, and a start a little off tilts the fit.
    double sum = 0;
    for (const Group& group : groups) {
        GroupQuestion asked = group.question;
        asked.timing = timing;
        asked.unitSamples = unitSamples.value_or(group.question.unitSamples);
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

double KeyingTimingLearner::ditRunsFit(const KeyingEvidence& evidence, const KeyingTiming& timing,
                                       double unitSamples) const
{
    // Each run of two dits or more (the dits of "....." or of "..---"), each at its own best
    // start within half a dit of where the timing puts it: its dits and the gaps between them
    // depend on the dit alone.
    const int window = std::max(1, int(std::lround(unitSamples)));
    const int reach = std::max(2, int(unitSamples / 2));
    auto amplitude = [&](double at) {
        const auto index = std::int64_t(std::lround(at));
        return index >= evidence.begin() && index + window <= evidence.end()
                   ? std::sqrt(evidence.normalisedEnergy(index, window))
                   : 0.0;
    };
    double sum = 0;
    for (const Group& group : groups) {
        const int digits[3] = {group.value / 100, group.value / 10 % 10, group.value % 10};
        double at = 0; // in dits from the group's start
        for (int position = 0; position < 3; ++position) {
            if (position > 0) {
                at += timing.letterGapUnits;
            }
            const std::string_view pattern = MorsePattern(char('0' + digits[position]));
            std::size_t e = 0;
            while (e < pattern.size()) {
                std::size_t run = 0;
                while (e + run < pattern.size() && pattern[e + run] == '.') {
                    ++run;
                }
                if (run >= 2) {
                    double best = -1e300;
                    for (int shift = -reach; shift <= reach; ++shift) {
                        const double from = group.question.startSample + at * unitSamples + shift;
                        double f = 0;
                        for (std::size_t k = 0; k < run; ++k) {
                            f += amplitude(from + 2.0 * double(k) * unitSamples);
                            if (k + 1 < run) {
                                f -= amplitude(from + (2.0 * double(k) + 1) * unitSamples);
                            }
                        }
                        best = std::max(best, f);
                    }
                    sum += best;
                    at += 2.0 * double(run);
                    e += run;
                } else {
                    at += (pattern[e] == '-' ? timing.dahUnits : 1.0) + 1;
                    ++e;
                }
            }
            at -= 1; // no element gap after the digit's last element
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
    // From the first group strong enough to show the dit, the groups are fitted at the dit
    // learnt, not at the one each was asked at.
    const bool learnsDit = question.snr >= DitLearntFromSnr;
    if (learnsDit && !learntUnit) {
        learntUnit = question.unitSamples;
    }
    auto learn = [&](const PartSteps& part, bool digitsAlone) {
        const double now = learnt.*part.member;
        double bestFit = -1e300;
        double bestValue = now;
        for (int k = -2; k <= 2; ++k) {
            KeyingTiming tried = learnt;
            tried.*part.member = std::clamp(now + k * part.step, part.low, part.high);
            const double f = fit(evidence, tried, learntUnit, digitsAlone);
            if (f > bestFit) {
                bestFit = f;
                bestValue = tried.*part.member;
            }
        }
        learnt.*part.member = bestValue;
    };
    auto learnDit = [&] {
        double bestFit = -1e300;
        double bestScale = 1;
        for (int k = -DitSteps; k <= DitSteps; ++k) {
            const double scale = 1 + k * DitStep;
            const double f =
                ditRunsFit(evidence, WithDitScaled(learnt, scale), *learntUnit * scale);
            if (f > bestFit) {
                bestFit = f;
                bestScale = scale;
            }
        }
        learnt = WithDitScaled(learnt, bestScale);
        *learntUnit *= bestScale;
    };
    // The dit from the runs of dits; the dah from each digit at its own best start, where the
    // gaps cannot stand in for it; then the gaps from the groups whole.
    for (int round = 0; round < Rounds; ++round) {
        if (learnsDit) {
            learnDit();
        }
        learn(Dah, true);
        for (const PartSteps& part : Gaps) {
            learn(part, false);
        }
    }
    learnt = TextbookIfWithinAStep(learnt);
    const double gain =
        fit(evidence, learnt, learntUnit, false) + fit(evidence, learnt, learntUnit, true) -
        fit(evidence, greeting, std::nullopt, false) - fit(evidence, greeting, std::nullopt, true);
    // Once shown, the timing learnt stays while it fits better at all: the last groups alone
    // may show it less clearly (at 0 dB, keying of 3.1/3.63/7.38 dits, one frame in six went
    // back to the timing "HI HI" showed midway, lost its place and was heard only in part).
    const double perGroup = gain / double(groups.size());
    shown = (groups.size() >= MinGroupsShown &&
             (perGroup >= ShownGainPerGroup || (shown && gain > 0))) ||
            (groups.size() >= MinGroupsShownClearly && perGroup >= ClearGainPerGroup);
}
