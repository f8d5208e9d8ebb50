// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupDecision.h"

#include "MorseCode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The longest group (000) is 3·19 + 2·3 dits, then the word gap and the longest row digit.
constexpr int MaxGroupUnits = 3 * 19 + 2 * LetterGapUnits;
constexpr int SpanUnits = MaxGroupUnits + WordGapUnits + 17;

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
    constexpr int Offsets = MaxGroupUnits + WordGapUnits + 1;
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
    GroupDecision decision;
    decision.value = chosen;
    decision.shiftSamples = bestShift[std::size_t(chosen)] - question.maxShiftSamples;
    const int digits[3] = {chosen / 100, chosen / 10 % 10, chosen % 10};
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
    // The decided elements: each must look more like key down than key up on its own, so a
    // digit lost in a fade or under a burst is never filled in by its neighbours' timing.
    const int s = bestShift[std::size_t(chosen)];
    const double* slots = &slotEvidence[std::size_t(s * SpanUnits)];
    const double* energies = &energy[std::size_t(s * SpanUnits)];
    const auto slotUnseen = unseen.begin() + std::ptrdiff_t(s * SpanUnits);
    int offset = 0;
    double onEnergy = 0;
    int onSlots = 0;
    for (int position = 0; position < 3; ++position) {
        const DigitShape& shape = shapes[std::size_t(digits[position])];
        bool allPresent = true;
        for (const KeyDown& element : shape.elements) {
            double sum = 0;
            for (int k = 0; k < element.lengthUnits; ++k) {
                sum += slots[offset + element.startUnit + k];
                onEnergy += energies[offset + element.startUnit + k];
                ++onSlots;
                allPresent = allPresent && !slotUnseen[offset + element.startUnit + k];
            }
            allPresent = allPresent && sum > 0;
        }
        decision.present[std::size_t(position)] = allPresent;
        offset += shape.units + (position < 2 ? LetterGapUnits : 0);
    }
    decision.units = offset;
    decision.snr = std::max(0.0, onEnergy / std::max(1, onSlots) - 1);
    return decision;
}
