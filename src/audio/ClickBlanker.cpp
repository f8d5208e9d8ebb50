// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClickBlanker.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double WindowSeconds = 0.005;
// The level the limit is taken from: the mean |x| of the loudest tenth of the last two
// seconds' 5 ms windows, which is the beacon's key down (or the noise, where that is
// louder); a click fills one window in 400 and does not move it.
constexpr double LevelShare = 0.9;
// A sample this many times that level is no receiver's output: Gaussian noise reaches it
// (5.4 standard deviations) about once in fifteen million samples, a keyed tone never
// (its peak is 1.6 times its mean |x|).
constexpr float LimitOverLevel = 6;
// A click rings on in the receiver's filters for a millisecond or two after its peak.
constexpr double HoldSeconds = 0.002;
// Longer than this above the limit is a signal, not a click or a burst.
constexpr double MaxBurstSeconds = 0.012;
// The limit is set again every tenth of a second.
constexpr std::size_t WindowsPerLimit = 20;
// Half a second of audio before any limit is set.
constexpr std::size_t WindowsBeforeLimit = 100;

} // namespace

ClickBlanker::ClickBlanker(double sampleRateHz)
    : windowSamples(std::max<std::int64_t>(1, std::llround(WindowSeconds * sampleRateHz))),
      holdSamples(std::max<std::int64_t>(1, std::llround(HoldSeconds * sampleRateHz))),
      maxBurstSamples(std::llround(MaxBurstSeconds * sampleRateHz))
{
}

void ClickBlanker::process(std::span<float> samples)
{
    for (float& sample : samples) {
        const float magnitude = std::isfinite(sample) ? std::abs(sample) : 0.0F;
        countWindow(magnitude);
        if (limit > 0 && magnitude > limit) {
            holdLeft = holdSamples;
        }
        if (holdLeft > 0 && ++burstSamples > maxBurstSamples) {
            // A signal: heard from here on, and its level learnt afresh.
            holdLeft = 0;
            limit = 0;
            windowsHeard = 0;
        }
        if (holdLeft > 0) {
            sample = 0;
            --holdLeft;
            ++blanked;
        } else {
            burstSamples = 0;
        }
    }
}

void ClickBlanker::countWindow(float magnitude)
{
    windowSum += magnitude;
    if (++windowCount < windowSamples) {
        return;
    }
    windowLevels[windowsHeard % windowLevels.size()] = float(windowSum / double(windowCount));
    ++windowsHeard;
    windowSum = 0;
    windowCount = 0;
    if (windowsHeard % WindowsPerLimit == 0) {
        updateLimit();
    }
}

void ClickBlanker::updateLimit()
{
    if (windowsHeard < WindowsBeforeLimit) {
        return;
    }
    std::array<float, 400> levels = windowLevels;
    const std::size_t count = std::min(windowsHeard, levels.size());
    const auto at = levels.begin() + std::ptrdiff_t(double(count - 1) * LevelShare);
    std::nth_element(levels.begin(), at, levels.begin() + std::ptrdiff_t(count));
    limit = LimitOverLevel * *at;
}
