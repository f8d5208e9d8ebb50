// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSync.h"

#include "MorseCode.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

struct SyncPattern {
    std::vector<bool> keyDown; // per dit
    int onCount = 0;
    int offCount = 0;
};

const SyncPattern& Pattern()
{
    static const SyncPattern pattern = [] {
        SyncPattern made;
        std::vector<KeyDown> keying;
        const int units = AppendKeying("HI HI 1", 0, keying);
        made.keyDown.assign(std::size_t(units), false);
        for (const KeyDown& element : keying) {
            for (int k = 0; k < element.lengthUnits; ++k) {
                made.keyDown[std::size_t(element.startUnit + k)] = true;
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
    for (std::size_t u = 0; u < pattern.keyDown.size(); ++u) {
        const double e = evidence.normalisedEnergy(
            startSample + std::int64_t(std::lround(double(u) * unitSamples)), window);
        (pattern.keyDown[u] ? on : off) += e;
    }
    on /= pattern.onCount;
    off /= pattern.offCount;
    SyncMatch match;
    match.startSample = startSample;
    match.unitSamples = unitSamples;
    match.score = (on - off) / std::sqrt(1.0 / pattern.onCount + 1.0 / pattern.offCount);
    match.snr = std::max(0.0, on - off);
    return match;
}

SyncMatch FindSync(const KeyingEvidence& evidence, std::int64_t from, std::int64_t to,
                   std::span<const double> unitSamples)
{
    SyncMatch best;
    best.score = -1e300;
    for (const double unit : unitSamples) {
        const std::int64_t step = std::max<std::int64_t>(1, std::int64_t(unit / 4));
        for (std::int64_t start = from; start <= to; start += step) {
            const SyncMatch match = ScoreSync(evidence, start, unit);
            if (match.score > best.score) {
                best = match;
            }
        }
    }
    return best;
}

SyncMatch RefineSync(const KeyingEvidence& evidence, const SyncMatch& rough)
{
    SyncMatch best = rough;
    const auto reach = std::int64_t(std::ceil(rough.unitSamples));
    for (int k = -12; k <= 12; ++k) {
        const double unit = rough.unitSamples * (1 + 0.0025 * k);
        for (std::int64_t start = rough.startSample - reach; start <= rough.startSample + reach;
             ++start) {
            const SyncMatch match = ScoreSync(evidence, start, unit);
            if (match.score > best.score) {
                best = match;
            }
        }
    }
    return best;
}
