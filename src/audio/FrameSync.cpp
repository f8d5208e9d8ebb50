// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSync.h"

#include "MorseCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct SyncPattern {
    std::vector<bool> keyDown; // per dit
    int onCount = 0;
    int offCount = 0;
    std::vector<int> wordGaps;     // first dit of each word gap
    std::vector<int> letterGaps;   // first dit of each letter gap
    std::vector<int> greetingDits; // the dits of "HI HI"
    std::vector<int> greetingGaps; // the one-dit gaps inside its letters
};

const SyncPattern& Pattern()
{
    static const SyncPattern pattern = [] {
        SyncPattern made;
        std::vector<KeyDown> keying;
        AppendKeying("HI HI", 0, keying);
        for (std::size_t e = 0; e < keying.size(); ++e) {
            made.greetingDits.push_back(keying[e].startUnit);
            if (e > 0 && keying[e].startUnit - keying[e - 1].startUnit == 2) {
                made.greetingGaps.push_back(keying[e].startUnit - 1);
            }
        }
        keying.clear();
        const int units = AppendKeying("HI HI 1", 0, keying);
        made.keyDown.assign(std::size_t(units), false);
        for (const KeyDown& element : keying) {
            for (int k = 0; k < element.lengthUnits; ++k) {
                made.keyDown[std::size_t(element.startUnit + k)] = true;
            }
        }
        for (std::size_t e = 1; e < keying.size(); ++e) {
            const int gapStart = keying[e - 1].startUnit + keying[e - 1].lengthUnits;
            if (keying[e].startUnit - gapStart == WordGapUnits) {
                made.wordGaps.push_back(gapStart);
            } else if (keying[e].startUnit - gapStart == LetterGapUnits) {
                made.letterGaps.push_back(gapStart);
            }
        }
        for (const bool down : made.keyDown) {
            (down ? made.onCount : made.offCount) += 1;
        }
        return made;
    }();
    return pattern;
}

} // namespace

int SyncSpanUnits()
{
    return int(Pattern().keyDown.size());
}

int SyncToFirstGroupUnits()
{
    std::vector<KeyDown> keying;
    return AppendKeying("HI HI", 0, keying) + WordGapUnits;
}

SyncMatch ScoreSync(const KeyingEvidence& evidence, std::int64_t startSample, double unitSamples)
{
    const SyncPattern& pattern = Pattern();
    const int window = std::max(1, int(std::lround(unitSamples)));
    double on = 0;
    double off = 0;
    std::array<double, 64> energies{};
    for (std::size_t u = 0; u < pattern.keyDown.size(); ++u) {
        const double e = evidence.normalisedEnergy(
            startSample + std::int64_t(std::lround(double(u) * unitSamples)), window);
        energies[u] = e;
        (pattern.keyDown[u] ? on : off) += e;
    }
    on /= pattern.onCount;
    off /= pattern.offCount;
    SyncMatch match;
    match.startSample = startSample;
    match.unitSamples = unitSamples;
    match.score = (on - off) / std::sqrt(1.0 / pattern.onCount + 1.0 / pattern.offCount);
    match.snr = std::max(0.0, on - off);
    // Noise gives the 30 key-up dits a mean of 1 within about 0.2.
    match.gapsQuiet = off - 1 < 0.25 * (on - 1);
    if (match.gapsQuiet) {
        // Each word gap alone (7 dits): a match on digits, a digit off, has key down there.
        for (const int gapStart : pattern.wordGaps) {
            double sum = 0;
            for (int u = gapStart; u < gapStart + WordGapUnits; ++u) {
                sum += energies[std::size_t(u)];
            }
            match.gapsQuiet = match.gapsQuiet && sum / WordGapUnits - 1 < 0.4 * (on - 1);
        }
        // Each letter gap alone (3 dits), and the dits of "HI HI" one by one: digits keyed
        // a few dits off can fill the pattern's word gaps and most of its key-down dits, but
        // not all of them while leaving the letter gaps quiet. One dit in twelve may look
        // like key up (at −10 dB, 20 wpm, about one in fifty does).
        for (const int gapStart : pattern.letterGaps) {
            const double sum = energies[std::size_t(gapStart)] +
                               energies[std::size_t(gapStart + 1)] +
                               energies[std::size_t(gapStart + 2)];
            match.gapsQuiet = match.gapsQuiet && sum / LetterGapUnits - 1 < 0.5 * (on - 1);
        }
        int weakDits = 0;
        for (const int dit : pattern.greetingDits) {
            weakDits += energies[std::size_t(dit)] - 1 < 0.25 * (on - 1) ? 1 : 0;
        }
        // The one-dit gaps inside "H" and "I" together: digits that fill the dits of "HI HI"
        // put key down in some of them.
        double inside = 0;
        for (const int gap : pattern.greetingGaps) {
            inside += energies[std::size_t(gap)];
        }
        match.gapsQuiet = match.gapsQuiet && weakDits <= 1 &&
                          inside / double(pattern.greetingGaps.size()) - 1 < 0.4 * (on - 1);
    }
    return match;
}

SyncMatch FindSync(const KeyingEvidence& evidence, std::int64_t from, std::int64_t to,
                   std::span<const double> unitSamples)
{
    // The best match at each dit length; the few best of those, at lengths well apart, are
    // refined before one is chosen: on the coarse quarter-dit grid, keying twice as fast
    // matched with dits twice as long can score as high as the true match.
    std::vector<SyncMatch> bestPerUnit;
    for (const double unit : unitSamples) {
        SyncMatch best;
        best.score = -1e300;
        const std::int64_t step = std::max<std::int64_t>(1, std::int64_t(unit / 4));
        for (std::int64_t start = from; start <= to; start += step) {
            const SyncMatch match = ScoreSync(evidence, start, unit);
            if (match.gapsQuiet && match.score > best.score) {
                best = match;
            }
        }
        if (best.gapsQuiet) {
            bestPerUnit.push_back(best);
        }
    }
    std::sort(bestPerUnit.begin(), bestPerUnit.end(),
              [](const SyncMatch& a, const SyncMatch& b) { return a.score > b.score; });
    std::vector<SyncMatch> refined;
    for (const SyncMatch& match : bestPerUnit) {
        if (refined.size() == 3) {
            break;
        }
        const bool apart =
            std::all_of(refined.begin(), refined.end(), [&match](const SyncMatch& r) {
                return std::abs(std::log(match.unitSamples / r.unitSamples)) > 0.1;
            });
        if (apart) {
            refined.push_back(RefineSync(evidence, match, from));
        }
    }
    SyncMatch best;
    best.score = -1e300;
    for (const SyncMatch& match : refined) {
        if (match.score > best.score) {
            best = match;
        }
    }
    return best;
}

SyncMatch RefineSync(const KeyingEvidence& evidence, const SyncMatch& rough, std::int64_t earliest)
{
    SyncMatch best = rough;
    const auto reach = std::int64_t(std::ceil(rough.unitSamples));
    for (int k = -12; k <= 12; ++k) {
        const double unit = rough.unitSamples * (1 + 0.0025 * k);
        for (std::int64_t start = std::max(earliest, rough.startSample - reach);
             start <= rough.startSample + reach; ++start) {
            const SyncMatch match = ScoreSync(evidence, start, unit);
            if (match.gapsQuiet && match.score > best.score) {
                best = match;
            }
        }
    }
    return best;
}
