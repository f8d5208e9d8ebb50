// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupDecision.h"

#include "KeyingLayout.h"
#include "MorseCode.h"
#include "PhaseAidedEvidence.h"
#include "WanderingKeying.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// Where no value says whether the key is down (past a value's end and the next row digit),
// a dit is key down with about this chance: the beacon's digits and gaps.
constexpr double KeyDownChance = 0.4;
// The least key-down energy over the noise, a dit's mean over a digit, of a digit heard.
constexpr double MinDigitSnr = 4;
// A dit in the word gap after a frame's last group with more energy over the noise than this
// share of the key-down dits' is keying (noise alone reaches it once in a thousand dits at
// the decoder's depth).
constexpr double LastGapDitLimit = 0.6;
// How far (in dits) each side of a dit its strength is read: half a second at 20 wpm,
// short against a fade.
constexpr int FadeReachUnits = 8;
// A word gap holds no more than noise where its mean energy over the noise's is under this
// share of key down's.
constexpr double WordGapQuietShare = 0.4;

// The slots of one phase of the grid: every perDit-th from phase, the textbook's grid
// of dits.
std::vector<std::size_t> PhaseSlots(std::size_t first, int span, int phase, int perDit)
{
    std::vector<std::size_t> slots;
    for (int f = phase; f < span; f += perDit) {
        slots.push_back(first + std::size_t(f));
    }
    return slots;
}

// The evidence of a dit whose keying nothing says, from its key-down evidence:
// ln(chance · e^evidence + 1 − chance), without overflow far above the noise.
double UnknownKeyingEvidence(double keyDownEvidence)
{
    if (keyDownEvidence > 0) {
        return keyDownEvidence +
               std::log(KeyDownChance + (1 - KeyDownChance) * std::exp(-keyDownEvidence));
    }
    return std::log1p(KeyDownChance * std::expm1(keyDownEvidence));
}

// The strength of the tone (key-down energy per dit over the noise) at each dit of one phase
// of the grid, read from the audio around it before any value is tried: the signal fades
// within a group (by 10 dB in four seconds on a real pass), and evidence weighed at the
// group's mean strength takes a faded dah for a gap. Near any dit, at least a third of the
// dits are key down, whichever value is keyed.
std::vector<double> StrengthAroundEachDit(const std::vector<double>& energies,
                                          const std::vector<bool>& unseen, double fallback)
{
    const int dits = int(energies.size());
    std::vector<double> strengths(energies.size());
    std::vector<double> near;
    for (int u = 0; u < dits; ++u) {
        near.clear();
        for (int k = std::max(0, u - FadeReachUnits); k <= std::min(dits - 1, u + FadeReachUnits);
             ++k) {
            if (!unseen[std::size_t(k)]) {
                near.push_back(energies[std::size_t(k)]);
            }
        }
        double strength = fallback;
        if (near.size() >= 3) {
            const std::size_t top = near.size() / 3;
            std::nth_element(near.begin(), near.begin() + std::ptrdiff_t(top), near.end(),
                             std::greater<>());
            strength = std::accumulate(near.begin(), near.begin() + std::ptrdiff_t(top + 1), 0.0) /
                           double(top + 1) -
                       1;
        }
        strengths[std::size_t(u)] = std::clamp(strength, 0.3, 1e5);
    }
    return strengths;
}

// The strength at each slot read from the key-down windows of a value near it; the earlier
// reading counts as one dit's worth, so a stretch with little key down near it keeps a
// sensible figure.
std::vector<double> StrengthOfKeyDown(const std::vector<int>& down, int span, int perDit,
                                      const double* energies,
                                      std::vector<bool>::const_iterator unseen,
                                      const std::vector<double>& earlier)
{
    std::vector<double> strengths(static_cast<std::size_t>(span));
    std::vector<double> sum(earlier.begin(), earlier.end());
    std::vector<double> weight(std::size_t(span), 1.0);
    const int reach = FadeReachUnits * perDit;
    for (const int w : down) {
        if (w >= span || unseen[w]) {
            continue;
        }
        for (int f = std::max(0, w - reach); f <= std::min(span - 1, w + reach); ++f) {
            weight[std::size_t(f)] += 1;
            sum[std::size_t(f)] += energies[w] - 1;
        }
    }
    for (int f = 0; f < span; ++f) {
        strengths[std::size_t(f)] =
            std::clamp(sum[std::size_t(f)] / weight[std::size_t(f)], 0.3, 1e5);
    }
    return strengths;
}

// The evidence of the dits of the common stretch outside the group's span, as keying
// nothing is known of, at the expected strength.
double OutsideSpanEvidence(const KeyingEvidence& evidence, const GroupQuestion& question,
                           double spanUnits)
{
    const double unit = question.unitSamples;
    const int window = std::max(1, int(std::lround(unit)));
    double sum = 0;
    auto add = [&](double at) {
        const auto index = std::int64_t(std::lround(at));
        if (index >= evidence.begin() && index + window <= evidence.end() &&
            !evidence.anyLost(index, window)) {
            sum += UnknownKeyingEvidence(
                KeyDownEvidence(evidence.normalisedEnergy(index, window), question.snr));
        }
    };
    for (double at = question.startSample - unit; at >= question.commonFromSample - 0.5 * unit;
         at -= unit) {
        add(at);
    }
    for (double at = question.startSample + spanUnits * unit;
         at + 0.5 * unit <= question.commonToSample; at += unit) {
        add(at);
    }
    return sum;
}

} // namespace

double GroupSpanSamples(const GroupQuestion& question)
{
    const Layout& layout = LayoutOf(question.timing);
    return (double(layout.span) / layout.perDit + 1) * question.unitSamples +
           question.maxShiftSamples + 1;
}

GroupDecision DecideGroup(const KeyingEvidence& evidence, const GroupQuestion& question)
{
    const Layout& layout = LayoutOf(question.timing);
    const auto& shapes = layout.digits;
    const int span = layout.span;
    const int offsets = layout.offsets;
    const int shifts = 2 * question.maxShiftSamples + 1;
    const int window = std::max(1, int(std::lround(question.unitSamples)));
    const int perDit = layout.perDit;
    const double slotSamples = question.unitSamples / perDit;
    // energy[s][f], evidence[s][f]: the dit-long window from slot f of the group started at
    // shift s, f from -lead: a keying that wanders may start the group a little early.
    const int lead = WanderingKeying::ReachSlots;
    const int width = lead + span;
    auto base = [&](int s) {
        return std::size_t(s * width + lead);
    };
    std::vector<double> energy(std::size_t(shifts * width));
    std::vector<double> slotEvidence(energy.size());
    std::vector<std::complex<double>> amplitude(energy.size());
    // Dits past the end of the audio (a recording or a live stream cut inside the group), or
    // in a dropout, are no evidence either way, and no digit with an element there is heard.
    std::vector<bool> unseen(energy.size(), false);
    std::vector<bool> lostSlot(energy.size(), false);
    for (int s = 0; s < shifts; ++s) {
        const double start = question.startSample + (s - question.maxShiftSamples);
        for (int f = -lead; f < span; ++f) {
            const auto index = std::int64_t(std::lround(start + f * slotSamples));
            const std::size_t slot = std::size_t(std::ptrdiff_t(base(s)) + f);
            if (index < evidence.begin() || index + window > evidence.end()) {
                unseen[slot] = true;
                continue;
            }
            if (evidence.anyLost(index, window)) {
                unseen[slot] = true;
                lostSlot[slot] = true;
                continue;
            }
            amplitude[slot] = evidence.normalisedAmplitude(index, window);
            energy[slot] = std::norm(amplitude[slot]);
        }
    }
    // digitScore[phase][s][d][o]: digit d keyed from that phase past slot o at shift s.
    std::array<std::vector<double>, PlacePhases> digitScore;
    // best[v]: the best score of value v over the shifts.
    std::vector<double> best(1000);
    std::vector<int> bestShift(1000, 0);
    // With the row digit known, the value is chosen among the hundred with that row digit:
    // the grammar says what the first digit is, so only the other two are decided.
    auto allowed = [&question](int v) {
        return question.rowDigit < 0 || v / 100 == question.rowDigit;
    };
    // unexplained[s][f]: the evidence of the dits from slot f, a dit apart, to the span's end
    // when nothing is known of their keying. Every value is weighed over the same span, its
    // own dits and the rest as unknown keying; otherwise a longer value, which reaches into
    // the next group's keying, gains from key down that a shorter value leaves out of its sum.
    std::vector<double> unexplained(std::size_t(shifts * (span + 1)), 0.0);
    // Each entry scored when a value first asks for it (a few hundred of the places are ever
    // asked for), and kept for a weighing of the evidence.
    auto scoreOf = [&](int s, int d, Place place) {
        std::vector<double>& scores = digitScore[std::size_t(place.phase)];
        if (scores.empty()) {
            scores.assign(std::size_t(shifts * 10 * offsets),
                          std::numeric_limits<double>::quiet_NaN());
        }
        double& score = scores[std::size_t((s * 10 + d) * offsets + place.slot)];
        if (std::isnan(score)) {
            const double* slots = &slotEvidence[base(s) + std::size_t(place.slot)];
            score = 0;
            for (const int w : layout.digitWindows[std::size_t(d)][std::size_t(place.phase)]) {
                score += slots[w];
            }
        }
        return score;
    };
    auto chooseValue = [&] {
        for (int s = 0; s < shifts; ++s) {
            double* tail = &unexplained[std::size_t(s * (span + 1))];
            const double* slots = &slotEvidence[base(s)];
            tail[span] = 0;
            for (int f = span - 1; f >= 0; --f) {
                tail[f] =
                    (f + perDit < span ? tail[f + perDit] : 0.0) + UnknownKeyingEvidence(slots[f]);
            }
        }
        for (std::vector<double>& scores : digitScore) {
            scores.clear();
        }
        std::fill(best.begin(), best.end(), -std::numeric_limits<double>::infinity());
        for (int v = 0; v < 1000; ++v) {
            const int d1 = v / 100;
            const int d2 = v / 10 % 10;
            const int d3 = v % 10;
            // Each digit placed from its exact place, so that no rounding adds up along the
            // group.
            const double x2 = shapes[std::size_t(d1)].slots + layout.letterGap;
            const double x3 = x2 + shapes[std::size_t(d2)].slots + layout.letterGap;
            const double end = x3 + shapes[std::size_t(d3)].slots;
            const Place p2 = PlaceOf(x2);
            const Place p3 = PlaceOf(x3);
            const Place nextPlace = PlaceOf(end + layout.wordGap);
            for (int s = 0; s < shifts; ++s) {
                double score = scoreOf(s, d1, Place{}) + scoreOf(s, d2, p2) + scoreOf(s, d3, p3);
                double known = end + layout.wordGap;
                if (question.nextRowDigit >= 0) {
                    // The next group's row digit after the word gap pins the group's length,
                    // and a letter gap follows it.
                    score += scoreOf(s, question.nextRowDigit, nextPlace);
                    known += shapes[std::size_t(question.nextRowDigit)].slots + layout.letterGap;
                }
                score += unexplained[std::size_t(s * (span + 1)) +
                                     std::size_t(std::min(int(std::lround(known)), span))];
                if (score > best[std::size_t(v)]) {
                    best[std::size_t(v)] = score;
                    bestShift[std::size_t(v)] = s;
                }
            }
        }
        int chosenValue = -1;
        for (int v = 0; v < 1000; ++v) {
            if (allowed(v) &&
                (chosenValue < 0 || best[std::size_t(v)] > best[std::size_t(chosenValue)])) {
                chosenValue = v;
            }
        }
        return chosenValue;
    };
    // Each dit's evidence, weighed at the strength of the tone there and with the phase of
    // the key down around it, one phase of the grid at a time.
    std::vector<double> localSnr(static_cast<std::size_t>(width));
    const int leadReach = std::min(width, lead + (question.phaseReachUnits + 1) * perDit);
    auto weigh = [&] {
        std::vector<std::complex<double>> phaseAmplitudes;
        std::vector<double> phaseSnr;
        std::vector<bool> phaseUnseen;
        std::vector<double> phaseEvidence;
        for (int s = 0; s < shifts; ++s) {
            for (const bool leadOnly : {false, true}) {
                for (int phase = 0; phase < perDit; ++phase) {
                    const std::vector<std::size_t> slots =
                        leadOnly ? PhaseSlots(std::size_t(s * width), leadReach, phase, perDit)
                                 : PhaseSlots(base(s), span, phase, perDit);
                    phaseAmplitudes.clear();
                    phaseSnr.clear();
                    phaseUnseen.clear();
                    phaseEvidence.clear();
                    for (const std::size_t slot : slots) {
                        const double snr = localSnr[slot - std::size_t(s * width)];
                        phaseAmplitudes.push_back(amplitude[slot]);
                        phaseSnr.push_back(snr);
                        phaseUnseen.push_back(unseen[slot]);
                        phaseEvidence.push_back(unseen[slot] ? 0.0
                                                             : KeyDownEvidence(energy[slot], snr));
                    }
                    WeighWithNeighboursPhase(phaseAmplitudes, phaseSnr, phaseUnseen.cbegin(),
                                             question.phaseReachUnits, KeyDownChance,
                                             phaseEvidence);
                    for (std::size_t k = 0; k < slots.size(); ++k) {
                        if (!leadOnly || slots[k] < base(s)) {
                            slotEvidence[slots[k]] = phaseEvidence[k];
                        }
                    }
                }
            }
        }
    };
    // The group's own slots are weighed from its start, as if nothing came before it; the
    // slots before it (read only by a keying that wanders early) with their neighbours, as far
    // as each weighing reaches.
    const int strengthLeadReach = std::min(width, lead + (FadeReachUnits + 1) * perDit);
    const std::size_t centre = std::size_t(question.maxShiftSamples * width);
    for (const bool leadOnly : {false, true}) {
        for (int phase = 0; phase < perDit; ++phase) {
            const std::vector<std::size_t> slots =
                leadOnly ? PhaseSlots(centre, strengthLeadReach, phase, perDit)
                         : PhaseSlots(centre + std::size_t(lead), span, phase, perDit);
            std::vector<double> energies;
            std::vector<bool> phaseUnseen;
            for (const std::size_t slot : slots) {
                energies.push_back(energy[slot]);
                phaseUnseen.push_back(unseen[slot]);
            }
            const std::vector<double> strengths =
                StrengthAroundEachDit(energies, phaseUnseen, question.snr);
            for (std::size_t k = 0; k < slots.size(); ++k) {
                if (!leadOnly || slots[k] < centre + std::size_t(lead)) {
                    localSnr[slots[k] - centre] = strengths[k];
                }
            }
        }
    }
    weigh();
    int chosen = chooseValue();
    // The strongest dits near each one overstate the strength where the noise is near it, and
    // evidence weighed too strong is too sure. The key-down dits of the value just chosen do
    // not: the value is chosen again with the strength they show.
    const std::size_t first = base(bestShift[std::size_t(chosen)]);
    const std::vector<double> ownStrengths =
        StrengthOfKeyDown(KeyingOf(layout, chosen, question.nextRowDigit).down, span, perDit,
                          &energy[first], unseen.begin() + std::ptrdiff_t(first),
                          std::vector<double>(localSnr.begin() + lead, localSnr.end()));
    std::copy(ownStrengths.begin(), ownStrengths.end(), localSnr.begin() + lead);
    weigh();
    chosen = chooseValue();
    // Lengths in slots; values of one length have the same number of dahs.
    auto lengthOf = [&shapes](int v) {
        return int(std::lround(4 * (shapes[std::size_t(v / 100)].slots +
                                    shapes[std::size_t(v / 10 % 10)].slots +
                                    shapes[std::size_t(v % 10)].slots)));
    };
    auto unitsOf = [&](int v) {
        return (shapes[std::size_t(v / 100)].slots + shapes[std::size_t(v / 10 % 10)].slots +
                shapes[std::size_t(v % 10)].slots + 2 * layout.letterGap) /
               perDit;
    };
    GroupDecision decision;
    decision.value = chosen;
    const int digits[3] = {chosen / 100, chosen / 10 % 10, chosen % 10};
    // How much better the chosen value scores than the best of another length, and the lengths
    // of the values within the margin of it.
    auto weighLengths = [&](const std::vector<double>& scores) {
        double otherLength = -std::numeric_limits<double>::infinity();
        for (int v = 0; v < 1000; ++v) {
            if (!allowed(v)) {
                continue;
            }
            if (lengthOf(v) != lengthOf(chosen)) {
                otherLength = std::max(otherLength, scores[std::size_t(v)]);
            }
            const double units = unitsOf(v);
            if (scores[std::size_t(v)] >= scores[std::size_t(chosen)] - question.marginNats &&
                std::find(decision.plausibleUnits.begin(), decision.plausibleUnits.end(), units) ==
                    decision.plausibleUnits.end()) {
                decision.plausibleUnits.push_back(units);
            }
        }
        return scores[std::size_t(chosen)] - otherLength;
    };
    // A digit's margin weighs the chosen value against all values with another digit there
    // together, not just the best of them: many rivals each nearly as likely make the digit
    // less sure than one.
    auto marginOf = [&](const std::vector<double>& scores, int position) {
        double rivals = 0;
        for (int v = 0; v < 1000; ++v) {
            const int digit = position == 0 ? v / 100 : position == 1 ? v / 10 % 10 : v % 10;
            if (digit != digits[position] && (position == 0 || allowed(v))) {
                rivals += std::exp(scores[std::size_t(v)] - scores[std::size_t(chosen)]);
            }
        }
        return -std::log(rivals);
    };
    decision.score =
        best[std::size_t(chosen)] + OutsideSpanEvidence(evidence, question, double(span) / perDit);
    decision.plausibleUnits.push_back(unitsOf(chosen));
    decision.lengthMargin = weighLengths(best);
    for (int position = 0; position < 3; ++position) {
        decision.margins[std::size_t(position)] = marginOf(best, position);
    }
    // The same values weighed with the keying free to wander as a keyer's does: a value whose
    // elements sit where the timing puts them only in part is not sure for that. A digit is
    // as sure as the lesser of the two weighings says, and the group's length as sure; the
    // lengths that fit the wandering keying within the margin are the group's too, and the
    // next group is looked for where each leads.
    decision.wanderingScore = decision.score;
    if (question.elementJitter > 0 &&
        (question.alwaysWander ||
         std::max(decision.margins[1], decision.margins[2]) >= question.marginNats)) {
        const int s0 = bestShift[std::size_t(chosen)];
        WanderingKeying wandering;
        wandering.layout = &layout;
        wandering.slots = &slotEvidence[base(s0)];
        wandering.span = span;
        wandering.tail = &unexplained[std::size_t(s0 * (span + 1))];
        wandering.nextRowDigit = question.nextRowDigit;
        wandering.elementJitter = question.elementJitter;
        const std::vector<WanderingFit> fits = FitEveryValue(wandering, allowed);
        std::vector<double> wandered(1000);
        for (int v = 0; v < 1000; ++v) {
            wandered[std::size_t(v)] = fits[std::size_t(v)].score;
        }
        decision.wanderedSamples = fits[std::size_t(chosen)].endOffsetSlots * slotSamples;
        decision.wanderingScore =
            wandered[std::size_t(chosen)] + (decision.score - best[std::size_t(chosen)]);
        decision.lengthMargin = std::min(decision.lengthMargin, weighLengths(wandered));
        // Values of other rows are not weighed so (the row digit is the grammar's).
        for (int position = question.rowDigit < 0 ? 0 : 1; position < 3; ++position) {
            decision.margins[std::size_t(position)] =
                std::min(decision.margins[std::size_t(position)], marginOf(wandered, position));
        }
    }
    // The decided digits: each must look more like key down than key up where its elements
    // are, so a digit lost in a fade or under a burst is never filled in by its neighbours'
    // timing. (Each element on its own would be too strict: at −10 dB, 20 wpm, one dit in
    // fifty looks like key up.)
    const ValueKeying keying = KeyingOf(layout, chosen, -1);
    // The keying's timing: the start at which the decided value's key-down windows hold the
    // most energy and its gaps the least.
    int s = bestShift[std::size_t(chosen)];
    double bestFit = -std::numeric_limits<double>::infinity();
    for (int shift = 0; shift < shifts; ++shift) {
        double fit = 0;
        for (const int w : keying.down) {
            const std::size_t slot = base(shift) + std::size_t(w);
            fit += unseen[slot] ? 0.0 : energy[slot];
        }
        for (const int w : keying.up) {
            const std::size_t slot = base(shift) + std::size_t(w);
            fit -= unseen[slot] ? 0.0 : energy[slot];
        }
        // Ties (a keying cut short, or silence) keep the start the evidence chose.
        if (fit > bestFit || (fit == bestFit && shift == s)) {
            bestFit = fit;
            s = shift;
        }
    }
    decision.shiftSamples = s - question.maxShiftSamples;
    const double* slots = &slotEvidence[base(s)];
    const double* energies = &energy[base(s)];
    const auto slotUnseen = unseen.begin() + std::ptrdiff_t(base(s));
    const auto slotLost = lostSlot.begin() + std::ptrdiff_t(base(s));
    double onEnergy = 0;
    int onSlots = 0;
    for (int position = 0; position < 3; ++position) {
        const DigitShape& shape = shapes[std::size_t(digits[position])];
        const double exactStart = keying.exactDigitStarts[std::size_t(position)];
        const Place place = PlaceOf(exactStart);
        bool seen = true;
        double sum = 0;
        double digitEnergy = 0;
        int digitSlots = 0;
        for (const int w :
             layout.digitWindows[std::size_t(digits[position])][std::size_t(place.phase)]) {
            const int slot = place.slot + w;
            if (slotLost[slot]) {
                continue; // no evidence either way: the dropout rule below decides
            }
            sum += slots[slot];
            digitEnergy += energies[slot];
            ++digitSlots;
            seen = seen && !slotUnseen[slot];
            if (!slotUnseen[slot]) {
                decision.keyDownEnergies.push_back(energies[slot]);
            }
        }
        onEnergy += digitEnergy;
        onSlots += digitSlots;
        // A dropout anywhere from the gap before the digit to the gap after it may have taken
        // an element: what is left can read as another digit ("-...." without its dah is
        // "....", and a rival that fits the rest looks sure).
        const double digitStart = question.startSample + decision.shiftSamples +
                                  (exactStart - layout.letterGap) * slotSamples;
        const double digitSpan = (shape.slots + 2 * layout.letterGap) * slotSamples;
        decision.lost[std::size_t(position)] = evidence.anyLost(
            std::int64_t(std::floor(digitStart)), std::int64_t(std::ceil(digitSpan)) + 1);
        // Deep in a fade the strength read around a dit overstates it, and so the evidence
        // overstates how sure the value is: a digit weaker than this is not heard.
        decision.present[std::size_t(position)] =
            seen && digitSlots > 0 && sum > 0 && digitEnergy / digitSlots - 1 >= MinDigitSnr;
    }
    decision.units = keying.end / perDit;
    const double onMean = onEnergy / std::max(1, onSlots);
    // The mean energy of the gap windows starting in [from, to): 1 for noise alone.
    auto gapMean = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (const int w : keying.up) {
            if (w >= from && w < to && !slotUnseen[w]) {
                sum += energies[w];
                ++count;
            }
        }
        return count > 0 ? sum / count : 1.0;
    };
    // All gaps together (20-odd dits: noise gives 1 within 0.25), and each letter gap and
    // the word gap alone (3 and 7 dits), so that a decision a dit or a whole digit off the
    // keying, which puts key down into some gap, is caught.
    const double above = onMean - 1;
    const int end = keying.digitEnds[2];
    const int wordGapEnd = int(std::lround(keying.end + layout.wordGap));
    bool quiet = gapMean(0, wordGapEnd) - 1 < 0.25 * above &&
                 gapMean(end, wordGapEnd) - 1 < WordGapQuietShare * above;
    for (int position = 1; position < 3; ++position) {
        quiet = quiet && gapMean(keying.digitEnds[std::size_t(position - 1)],
                                 keying.digitStarts[std::size_t(position)]) -
                                 1 <
                             0.5 * above;
    }
    // After the frame's last group no row digit pins its length, and keying in the word gap
    // (another station on the tone, the next frame begun early) may lend a longer last digit
    // its elements: there every dit of the word gap must hold no more than noise.
    if (question.nextRowDigit < 0) {
        for (const int w : keying.up) {
            if (w >= end) {
                quiet = quiet && (slotUnseen[w] || energies[w] - 1 < LastGapDitLimit * above);
            }
        }
    }
    decision.gapsQuiet = quiet;
    decision.snr = std::max(0.0, above);
    return decision;
}

double KeyingFit(const KeyingEvidence& evidence, const GroupQuestion& question, int value,
                 int onlyDigit)
{
    // Exact places, not the grid's: the fit is compared between timings a little apart. Each
    // window's amplitude, not its energy: a window a little off its element loses amplitude
    // in proportion, whichever way it is off, so a timing too long and one too short fit
    // alike badly (energies would favour the shorter dah, whose windows stay inside).
    const KeyingTiming& timing = question.timing;
    const int window = std::max(1, int(std::lround(question.unitSamples)));
    double down = 0;
    double up = 0;
    int downCount = 0;
    int upCount = 0;
    bool counted = true; // the part being fitted
    auto energyAt = [&](double units, double& sum, int& count) {
        const auto index =
            std::int64_t(std::lround(question.startSample + units * question.unitSamples));
        if (counted && index + window <= evidence.end()) {
            sum += std::sqrt(evidence.normalisedEnergy(index, window));
            ++count;
        }
    };
    auto gap = [&](double from, double length) {
        const int count = std::max(1, int(std::floor(length + 1e-9)));
        for (int i = 0; i < count; ++i) {
            energyAt(from + (length - 1) * i / std::max(1, count - 1), up, upCount);
        }
    };
    double at = 0;
    auto key = [&](int digit) {
        bool first = true;
        for (const char element : MorsePattern(char('0' + digit))) {
            if (!first) {
                gap(at, 1);
                at += 1;
            }
            first = false;
            const double length = element == '-' ? timing.dahUnits : 1.0;
            const int count = std::max(1, int(std::lround(length)));
            for (int i = 0; i < count; ++i) {
                energyAt(at + (count == 1 ? 0.0 : (length - 1) * i / (count - 1)), down, downCount);
            }
            at += length;
        }
    };
    const int digits[3] = {value / 100, value / 10 % 10, value % 10};
    for (int position = 0; position < 3; ++position) {
        if (position > 0) {
            gap(at, timing.letterGapUnits);
            at += timing.letterGapUnits;
        }
        if (onlyDigit >= 0) {
            // The digit alone, with a dit of its gaps each side.
            counted = position == onlyDigit;
            energyAt(at - 1.5, up, upCount);
        }
        key(digits[position]);
        if (onlyDigit >= 0) {
            energyAt(at + 0.5, up, upCount);
        }
    }
    if (onlyDigit >= 0) {
        return down / std::max(1, downCount) - up / std::max(1, upCount);
    }
    gap(at, timing.wordGapUnits);
    if (question.nextRowDigit >= 0) {
        at += timing.wordGapUnits;
        key(question.nextRowDigit);
    }
    return down / std::max(1, downCount) - up / std::max(1, upCount);
}

bool WordGapQuietBefore(const KeyingEvidence& evidence, double groupStart, double unitSamples,
                        const KeyingTiming& timing, double keyDownAbove)
{
    // Dit-long windows back from the start over all of the gap but its first half dit (a
    // keyer's gap may be a little short), judged as the word gap after a group is.
    const int windows = std::max(1, int(std::floor(timing.wordGapUnits - 0.5)));
    const int length = std::max(1, int(std::lround(unitSamples)));
    double sum = 0;
    for (int k = 1; k <= windows; ++k) {
        sum += evidence.normalisedEnergy(std::int64_t(std::lround(groupStart - k * unitSamples)),
                                         length);
    }
    return sum / windows - 1 < WordGapQuietShare * keyDownAbove;
}
