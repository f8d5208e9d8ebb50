// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupDecision.h"

#include "MorseCode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The longest group (000) is 3·19 + 2·3 dits, then the word gap and the next row digit;
// a digit's score is taken at every offset up to the next row digit's latest start, so
// the slots reach a whole digit (19 dits at most) past that.
constexpr int MaxGroupUnits = 3 * 19 + 2 * LetterGapUnits;
constexpr int Offsets = MaxGroupUnits + WordGapUnits + 1;
constexpr int SpanUnits = Offsets + 19;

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
    // Dits past the end of the audio (a recording or a live stream cut inside the group) are
    // no evidence either way, and no digit with an element there is heard.
    std::vector<bool> unseen(energy.size(), false);
    for (int s = 0; s < shifts; ++s) {
        const double start = question.startSample + (s - question.maxShiftSamples);
        for (int u = 0; u < SpanUnits; ++u) {
            const auto index = std::int64_t(std::lround(start + u * question.unitSamples));
            const std::size_t slot = std::size_t(s * SpanUnits + u);
            if (index + window > evidence.end()) {
                unseen[slot] = true;
                continue;
            }
            const double e = evidence.normalisedEnergy(index, window);
            energy[slot] = e;
            slotEvidence[slot] = KeyDownEvidence(e, question.snr);
        }
    }
    // digitScore[s][d][o]: digit d keyed from slot o at shift s.
    std::vector<double> digitScore(std::size_t(shifts * 10 * Offsets));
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
    // best[v]: the best score of value v over the shifts.
    std::vector<double> best(1000, -std::numeric_limits<double>::infinity());
    std::vector<int> bestShift(1000, 0);
    for (int v = 0; v < 1000; ++v) {
        const int d1 = v / 100;
        const int d2 = v / 10 % 10;
        const int d3 = v % 10;
        const int o2 = shapes[std::size_t(d1)].units + LetterGapUnits;
        const int o3 = o2 + shapes[std::size_t(d2)].units + LetterGapUnits;
        const int end = o3 + shapes[std::size_t(d3)].units;
        for (int s = 0; s < shifts; ++s) {
            double score = scoreOf(s, d1, 0) + scoreOf(s, d2, o2) + scoreOf(s, d3, o3);
            if (question.nextRowDigit >= 0) {
                // The next group's row digit after the word gap pins the group's length.
                const int next = end + WordGapUnits;
                if (next < Offsets) {
                    score += scoreOf(s, question.nextRowDigit, next);
                }
            }
            if (score > best[std::size_t(v)]) {
                best[std::size_t(v)] = score;
                bestShift[std::size_t(v)] = s;
            }
        }
    }
    const int chosen = int(std::max_element(best.begin(), best.end()) - best.begin());
    auto lengthOf = [&shapes](int v) {
        return shapes[std::size_t(v / 100)].units + shapes[std::size_t(v / 10 % 10)].units +
               shapes[std::size_t(v % 10)].units;
    };
    GroupDecision decision;
    decision.value = chosen;
    decision.shiftSamples = bestShift[std::size_t(chosen)] - question.maxShiftSamples;
    const int digits[3] = {chosen / 100, chosen / 10 % 10, chosen % 10};
    double otherLength = -std::numeric_limits<double>::infinity();
    for (int v = 0; v < 1000; ++v) {
        if (lengthOf(v) != lengthOf(chosen)) {
            otherLength = std::max(otherLength, best[std::size_t(v)]);
        }
    }
    decision.lengthMargin = best[std::size_t(chosen)] - otherLength;
    decision.score = best[std::size_t(chosen)];
    decision.plausibleUnits.push_back(lengthOf(chosen) + 2 * LetterGapUnits);
    for (int v = 0; v < 1000; ++v) {
        const int units = lengthOf(v) + 2 * LetterGapUnits;
        if (best[std::size_t(v)] >= decision.score - question.marginNats &&
            std::find(decision.plausibleUnits.begin(), decision.plausibleUnits.end(), units) ==
                decision.plausibleUnits.end()) {
            decision.plausibleUnits.push_back(units);
        }
    }
    for (int position = 0; position < 3; ++position) {
        double rival = -std::numeric_limits<double>::infinity();
        for (int v = 0; v < 1000; ++v) {
            const int digit = position == 0 ? v / 100 : position == 1 ? v / 10 % 10 : v % 10;
            if (digit != digits[position]) {
                rival = std::max(rival, best[std::size_t(v)]);
            }
        }
        decision.margins[std::size_t(position)] = best[std::size_t(chosen)] - rival;
    }
    // The decided digits: each must look more like key down than key up where its elements
    // are, so a digit lost in a fade or under a burst is never filled in by its neighbours'
    // timing. (Each element on its own would be too strict: at −10 dB, 20 wpm, one dit in
    // fifty looks like key up.)
    const int s = bestShift[std::size_t(chosen)];
    const double* slots = &slotEvidence[std::size_t(s * SpanUnits)];
    const double* energies = &energy[std::size_t(s * SpanUnits)];
    const auto slotUnseen = unseen.begin() + std::ptrdiff_t(s * SpanUnits);
    int offset = 0;
    double onEnergy = 0;
    int onSlots = 0;
    for (int position = 0; position < 3; ++position) {
        const DigitShape& shape = shapes[std::size_t(digits[position])];
        bool seen = true;
        double sum = 0;
        for (const KeyDown& element : shape.elements) {
            for (int k = 0; k < element.lengthUnits; ++k) {
                const int slot = offset + element.startUnit + k;
                sum += slots[slot];
                onEnergy += energies[slot];
                ++onSlots;
                seen = seen && !slotUnseen[slot];
            }
        }
        decision.present[std::size_t(position)] = seen && sum > 0;
        offset += shape.units + (position < 2 ? LetterGapUnits : 0);
    }
    decision.units = offset;
    std::vector<bool> keyDown(std::size_t(offset + WordGapUnits), false);
    for (int position = 0, start = 0; position < 3; ++position) {
        const DigitShape& shape = shapes[std::size_t(digits[position])];
        for (const KeyDown& element : shape.elements) {
            for (int k = 0; k < element.lengthUnits; ++k) {
                keyDown[std::size_t(start + element.startUnit + k)] = true;
            }
        }
        start += shape.units + LetterGapUnits;
    }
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
    decision.gapsQuiet = quiet;
    decision.snr = std::max(0.0, onEnergy / std::max(1, onSlots) - 1);
    return decision;
}
