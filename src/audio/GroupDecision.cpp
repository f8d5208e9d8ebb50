// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupDecision.h"

#include "MorseCode.h"
#include "PhaseAidedEvidence.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// The longest group (000) is 3·19 + 2·3 dits, then the word gap and the next row digit;
// a digit's score is taken at every offset up to the next row digit's latest start, so
// the slots reach a whole digit (19 dits at most) past that.
constexpr int MaxGroupUnits = 3 * 19 + 2 * LetterGapUnits;
constexpr int Offsets = MaxGroupUnits + WordGapUnits + 1;
constexpr int SpanUnits = Offsets + 19 + LetterGapUnits;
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

struct DigitShape {
    std::vector<KeyDown> elements;
    int units = 0;
};

const std::array<DigitShape, 10>& DigitShapes()
{
    static const std::array<DigitShape, 10> shapes = [] {
        std::array<DigitShape, 10> made;
        for (int d = 0; d < 10; ++d) {
            const char text[2] = {char('0' + d), 0};
            made[std::size_t(d)].units = AppendKeying(text, 0, made[std::size_t(d)].elements);
        }
        return made;
    }();
    return shapes;
}

// The dits of a value keyed from slot 0, then the word gap and the next row digit (if any):
// true where the key is down.
std::vector<bool> KeyDownDits(int value, int nextRowDigit)
{
    const auto& shapes = DigitShapes();
    std::vector<bool> down(std::size_t(SpanUnits), false);
    int start = 0;
    auto key = [&](int digit) {
        for (const KeyDown& element : shapes[std::size_t(digit)].elements) {
            for (int k = 0; k < element.lengthUnits; ++k) {
                down[std::size_t(start + element.startUnit + k)] = true;
            }
        }
        start += shapes[std::size_t(digit)].units;
    };
    key(value / 100);
    start += LetterGapUnits;
    key(value / 10 % 10);
    start += LetterGapUnits;
    key(value % 10);
    if (nextRowDigit >= 0) {
        start += WordGapUnits;
        key(nextRowDigit);
    }
    return down;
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

// The strength of the tone (key-down energy per dit over the noise) at each dit, read from
// the audio around it before any value is tried: the signal fades within a group (by 10 dB
// in four seconds on a real pass), and evidence weighed at the group's mean strength takes a
// faded dah for a gap. Near any dit, at least a third of the dits are key down, whichever
// value is keyed.
std::vector<double> StrengthAroundEachDit(const double* energies,
                                          std::vector<bool>::const_iterator unseen, double fallback)
{
    std::vector<double> strengths(SpanUnits);
    std::vector<double> near;
    for (int u = 0; u < SpanUnits; ++u) {
        near.clear();
        for (int k = std::max(0, u - FadeReachUnits);
             k <= std::min(SpanUnits - 1, u + FadeReachUnits); ++k) {
            if (!unseen[k]) {
                near.push_back(energies[k]);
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

// The strength at each dit read from the key-down dits of a value near it; the earlier
// reading counts as one dit's worth, so a stretch with little key down near it keeps a
// sensible figure.
std::vector<double> StrengthOfKeyDown(const std::vector<bool>& down, const double* energies,
                                      std::vector<bool>::const_iterator unseen,
                                      const std::vector<double>& earlier)
{
    std::vector<double> strengths(SpanUnits);
    for (int u = 0; u < SpanUnits; ++u) {
        double weight = 1;
        double sum = earlier[std::size_t(u)];
        for (int k = std::max(0, u - FadeReachUnits);
             k <= std::min(SpanUnits - 1, u + FadeReachUnits); ++k) {
            if (down[std::size_t(k)] && !unseen[k]) {
                weight += 1;
                sum += energies[k] - 1;
            }
        }
        strengths[std::size_t(u)] = std::clamp(sum / weight, 0.3, 1e5);
    }
    return strengths;
}

// The evidence of the dits of the common stretch outside the group's span, as keying
// nothing is known of, at the expected strength.
double OutsideSpanEvidence(const KeyingEvidence& evidence, const GroupQuestion& question)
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
    for (double at = question.startSample + SpanUnits * unit;
         at + 0.5 * unit <= question.commonToSample; at += unit) {
        add(at);
    }
    return sum;
}

} // namespace

double GroupSpanSamples(const GroupQuestion& question)
{
    return (SpanUnits + 1) * question.unitSamples + question.maxShiftSamples + 1;
}

GroupDecision DecideGroup(const KeyingEvidence& evidence, const GroupQuestion& question)
{
    const auto& shapes = DigitShapes();
    const int shifts = 2 * question.maxShiftSamples + 1;
    const int window = std::max(1, int(std::lround(question.unitSamples)));
    // energy[s][u], evidence[s][u]: the dit slot u of the group started at shift s.
    std::vector<double> energy(std::size_t(shifts * SpanUnits));
    std::vector<double> slotEvidence(energy.size());
    std::vector<std::complex<double>> amplitude(energy.size());
    // Dits past the end of the audio (a recording or a live stream cut inside the group), or
    // in a dropout, are no evidence either way, and no digit with an element there is heard.
    std::vector<bool> unseen(energy.size(), false);
    std::vector<bool> lostSlot(energy.size(), false);
    for (int s = 0; s < shifts; ++s) {
        const double start = question.startSample + (s - question.maxShiftSamples);
        for (int u = 0; u < SpanUnits; ++u) {
            const auto index = std::int64_t(std::lround(start + u * question.unitSamples));
            const std::size_t slot = std::size_t(s * SpanUnits + u);
            if (index + window > evidence.end()) {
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
    // digitScore[s][d][o]: digit d keyed from slot o at shift s.
    std::vector<double> digitScore(std::size_t(shifts * 10 * Offsets));
    // best[v]: the best score of value v over the shifts.
    std::vector<double> best(1000);
    std::vector<int> bestShift(1000, 0);
    // With the row digit known, the value is chosen among the hundred with that row digit:
    // the grammar says what the first digit is, so only the other two are decided.
    auto allowed = [&question](int v) {
        return question.rowDigit < 0 || v / 100 == question.rowDigit;
    };
    // unexplained[s][u]: the evidence of the dits from u to the span's end when nothing is
    // known of their keying. Every value is weighed over the same span, its own dits and the
    // rest as unknown keying; otherwise a longer value, which reaches into the next group's
    // keying, gains from key down that a shorter value leaves out of its sum.
    std::vector<double> unexplained(std::size_t(shifts * (SpanUnits + 1)), 0.0);
    auto chooseValue = [&] {
        for (int s = 0; s < shifts; ++s) {
            double* tail = &unexplained[std::size_t(s * (SpanUnits + 1))];
            const double* slots = &slotEvidence[std::size_t(s * SpanUnits)];
            tail[SpanUnits] = 0;
            for (int u = SpanUnits - 1; u >= 0; --u) {
                tail[u] = tail[u + 1] + UnknownKeyingEvidence(slots[u]);
            }
        }
        for (int s = 0; s < shifts; ++s) {
            const double* slots = &slotEvidence[std::size_t(s * SpanUnits)];
            for (int d = 0; d < 10; ++d) {
                for (int o = 0; o < Offsets; ++o) {
                    double sum = 0;
                    for (const KeyDown& element : shapes[std::size_t(d)].elements) {
                        for (int k = 0; k < element.lengthUnits; ++k) {
                            sum += slots[o + element.startUnit + k];
                        }
                    }
                    digitScore[std::size_t((s * 10 + d) * Offsets + o)] = sum;
                }
            }
        }
        auto scoreOf = [&](int s, int d, int o) {
            return digitScore[std::size_t((s * 10 + d) * Offsets + o)];
        };
        std::fill(best.begin(), best.end(), -std::numeric_limits<double>::infinity());
        for (int v = 0; v < 1000; ++v) {
            const int d1 = v / 100;
            const int d2 = v / 10 % 10;
            const int d3 = v % 10;
            const int o2 = shapes[std::size_t(d1)].units + LetterGapUnits;
            const int o3 = o2 + shapes[std::size_t(d2)].units + LetterGapUnits;
            const int end = o3 + shapes[std::size_t(d3)].units;
            for (int s = 0; s < shifts; ++s) {
                double score = scoreOf(s, d1, 0) + scoreOf(s, d2, o2) + scoreOf(s, d3, o3);
                int known = end + WordGapUnits;
                if (question.nextRowDigit >= 0) {
                    // The next group's row digit after the word gap pins the group's length,
                    // and a letter gap follows it.
                    score += scoreOf(s, question.nextRowDigit, known);
                    known += shapes[std::size_t(question.nextRowDigit)].units + LetterGapUnits;
                }
                score += unexplained[std::size_t(s * (SpanUnits + 1) + known)];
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
    // the key down around it.
    std::vector<double> localSnr(SpanUnits);
    auto weigh = [&] {
        for (int s = 0; s < shifts; ++s) {
            for (int u = 0; u < SpanUnits; ++u) {
                const std::size_t slot = std::size_t(s * SpanUnits + u);
                slotEvidence[slot] =
                    unseen[slot] ? 0.0 : KeyDownEvidence(energy[slot], localSnr[std::size_t(u)]);
            }
            const std::size_t first = std::size_t(s * SpanUnits);
            WeighWithNeighboursPhase(std::span(amplitude).subspan(first, SpanUnits), localSnr,
                                     unseen.begin() + std::ptrdiff_t(first),
                                     question.phaseReachUnits, KeyDownChance,
                                     std::span(slotEvidence).subspan(first, SpanUnits));
        }
    };
    const std::size_t centre = std::size_t(question.maxShiftSamples * SpanUnits);
    localSnr = StrengthAroundEachDit(&energy[centre], unseen.begin() + std::ptrdiff_t(centre),
                                     question.snr);
    weigh();
    int chosen = chooseValue();
    // The strongest dits near each one overstate the strength where the noise is near it, and
    // evidence weighed too strong is too sure. The key-down dits of the value just chosen do
    // not: the value is chosen again with the strength they show.
    const std::size_t first = std::size_t(bestShift[std::size_t(chosen)] * SpanUnits);
    localSnr = StrengthOfKeyDown(KeyDownDits(chosen, question.nextRowDigit), &energy[first],
                                 unseen.begin() + std::ptrdiff_t(first), localSnr);
    weigh();
    chosen = chooseValue();
    auto lengthOf = [&shapes](int v) {
        return shapes[std::size_t(v / 100)].units + shapes[std::size_t(v / 10 % 10)].units +
               shapes[std::size_t(v % 10)].units;
    };
    GroupDecision decision;
    decision.value = chosen;
    const int digits[3] = {chosen / 100, chosen / 10 % 10, chosen % 10};
    double otherLength = -std::numeric_limits<double>::infinity();
    for (int v = 0; v < 1000; ++v) {
        if (allowed(v) && lengthOf(v) != lengthOf(chosen)) {
            otherLength = std::max(otherLength, best[std::size_t(v)]);
        }
    }
    decision.lengthMargin = best[std::size_t(chosen)] - otherLength;
    decision.score = best[std::size_t(chosen)] + OutsideSpanEvidence(evidence, question);
    decision.plausibleUnits.push_back(lengthOf(chosen) + 2 * LetterGapUnits);
    for (int v = 0; v < 1000; ++v) {
        const int units = lengthOf(v) + 2 * LetterGapUnits;
        if (allowed(v) && best[std::size_t(v)] >= best[std::size_t(chosen)] - question.marginNats &&
            std::find(decision.plausibleUnits.begin(), decision.plausibleUnits.end(), units) ==
                decision.plausibleUnits.end()) {
            decision.plausibleUnits.push_back(units);
        }
    }
    // A digit's margin weighs the chosen value against all values with another digit there
    // together, not just the best of them: many rivals each nearly as likely make the digit
    // less sure than one.
    for (int position = 0; position < 3; ++position) {
        double rivals = 0;
        for (int v = 0; v < 1000; ++v) {
            const int digit = position == 0 ? v / 100 : position == 1 ? v / 10 % 10 : v % 10;
            if (digit != digits[position] && (position == 0 || allowed(v))) {
                rivals += std::exp(best[std::size_t(v)] - best[std::size_t(chosen)]);
            }
        }
        decision.margins[std::size_t(position)] = -std::log(rivals);
    }
    // The decided digits: each must look more like key down than key up where its elements
    // are, so a digit lost in a fade or under a burst is never filled in by its neighbours'
    // timing. (Each element on its own would be too strict: at −10 dB, 20 wpm, one dit in
    // fifty looks like key up.)
    const int groupUnits = lengthOf(chosen) + 2 * LetterGapUnits;
    const std::vector<bool> keyDown = KeyDownDits(chosen, -1);
    // The keying's timing: the start at which the decided value's key-down dits hold the most
    // energy and its gaps the least.
    int s = bestShift[std::size_t(chosen)];
    double bestFit = -std::numeric_limits<double>::infinity();
    for (int shift = 0; shift < shifts; ++shift) {
        double fit = 0;
        for (int u = 0; u < groupUnits + WordGapUnits; ++u) {
            const std::size_t slot = std::size_t(shift * SpanUnits + u);
            if (!unseen[slot]) {
                fit += keyDown[std::size_t(u)] ? energy[slot] : -energy[slot];
            }
        }
        // Ties (a keying cut short, or silence) keep the start the evidence chose.
        if (fit > bestFit || (fit == bestFit && shift == s)) {
            bestFit = fit;
            s = shift;
        }
    }
    decision.shiftSamples = s - question.maxShiftSamples;
    const double* slots = &slotEvidence[std::size_t(s * SpanUnits)];
    const double* energies = &energy[std::size_t(s * SpanUnits)];
    const auto slotUnseen = unseen.begin() + std::ptrdiff_t(s * SpanUnits);
    const auto slotLost = lostSlot.begin() + std::ptrdiff_t(s * SpanUnits);
    int offset = 0;
    double onEnergy = 0;
    int onSlots = 0;
    for (int position = 0; position < 3; ++position) {
        const DigitShape& shape = shapes[std::size_t(digits[position])];
        bool seen = true;
        double sum = 0;
        double digitEnergy = 0;
        int digitSlots = 0;
        for (const KeyDown& element : shape.elements) {
            for (int k = 0; k < element.lengthUnits; ++k) {
                const int slot = offset + element.startUnit + k;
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
        }
        onEnergy += digitEnergy;
        onSlots += digitSlots;
        // A dropout anywhere from the gap before the digit to the gap after it may have taken
        // an element: what is left can read as another digit ("-...." without its dah is
        // "....", and a rival that fits the rest looks sure).
        const double digitStart = question.startSample + decision.shiftSamples +
                                  (offset - LetterGapUnits) * question.unitSamples;
        const double digitSpan = (shape.units + 2 * LetterGapUnits) * question.unitSamples;
        decision.lost[std::size_t(position)] = evidence.anyLost(
            std::int64_t(std::floor(digitStart)), std::int64_t(std::ceil(digitSpan)) + 1);
        // Deep in a fade the strength read around a dit overstates it, and so the evidence
        // overstates how sure the value is: a digit weaker than this is not heard.
        decision.present[std::size_t(position)] =
            seen && digitSlots > 0 && sum > 0 && digitEnergy / digitSlots - 1 >= MinDigitSnr;
        offset += shape.units + (position < 2 ? LetterGapUnits : 0);
    }
    decision.units = offset;
    const double onMean = onEnergy / std::max(1, onSlots);
    // The mean energy of the key-up dits in [from, to): 1 for noise alone.
    auto gapMean = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int u = from; u < to; ++u) {
            if (!keyDown[std::size_t(u)] && !slotUnseen[u]) {
                sum += energies[u];
                ++count;
            }
        }
        return count > 0 ? sum / count : 1.0;
    };
    // All gaps together (20-odd dits: noise gives 1 within 0.25), and each letter gap and
    // the word gap alone (3 and 7 dits), so that a decision a dit or a whole digit off the
    // keying, which puts key down into some gap, is caught.
    const double above = onMean - 1;
    bool quiet = gapMean(0, offset + WordGapUnits) - 1 < 0.25 * above &&
                 gapMean(offset, offset + WordGapUnits) - 1 < 0.4 * above;
    for (int position = 0, start = 0; position < 2; ++position) {
        start += shapes[std::size_t(digits[position])].units;
        quiet = quiet && gapMean(start, start + LetterGapUnits) - 1 < 0.5 * above;
        start += LetterGapUnits;
    }
    // After the frame's last group no row digit pins its length, and keying in the word gap
    // (another station on the tone, the next frame begun early) may lend a longer last digit
    // its elements: there every dit of the word gap must hold no more than noise.
    if (question.nextRowDigit < 0) {
        for (int u = offset; u < offset + WordGapUnits; ++u) {
            quiet = quiet && (slotUnseen[u] || energies[u] - 1 < LastGapDitLimit * above);
        }
    }
    decision.gapsQuiet = quiet;
    decision.snr = std::max(0.0, above);
    return decision;
}
