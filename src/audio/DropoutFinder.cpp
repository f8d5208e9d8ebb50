// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropoutFinder.h"

#include <algorithm>
#include <cmath>

namespace {

// Noise quantised to 16 bits is exactly zero now and then, but 5 ms of zeros in a row
// (40 samples at 8 kHz) only where audio was lost.
constexpr double MinDropoutSeconds = 0.005;
// The level of 5 ms below which audio counts as quiet: two steps of 16 bits. A receiver's
// noise stays far above it; the gaps of keying made without noise fall below it, also
// after MP3, whose silent granules are exactly zero.
constexpr double WindowSeconds = 0.005;
constexpr float QuietLevel = 2.0f / 32768;
// Judged over the last two seconds (the ring), once one second has been heard: the longest
// key-down of clean keying, a dah at 8 wpm, is under half a second.
constexpr std::size_t WindowsHeardAtLeast = 200;

} // namespace

DropoutFinder::DropoutFinder(double sampleRateHz)
    : minRunSamples(std::max<std::int64_t>(2, std::llround(MinDropoutSeconds * sampleRateHz))),
      windowSamples(std::max<std::int64_t>(1, std::llround(WindowSeconds * sampleRateHz)))
{
}

bool DropoutFinder::neverQuietLately() const
{
    if (windowsHeard < WindowsHeardAtLeast) {
        return false; // too little heard to tell noise from silence
    }
    const std::size_t kept = std::min(windowsHeard, windowLevels.size());
    return std::all_of(windowLevels.begin(), windowLevels.begin() + std::ptrdiff_t(kept),
                       [](float level) { return level >= QuietLevel; });
}

void DropoutFinder::countSample(float sample)
{
    windowSum += std::abs(sample);
    if (++windowCount >= windowSamples) {
        windowLevels[windowsHeard % windowLevels.size()] = float(windowSum / double(windowCount));
        ++windowsHeard;
        windowSum = 0;
        windowCount = 0;
    }
}

void DropoutFinder::push(std::span<const float> samples)
{
    for (const float sample : samples) {
        if (sample == 0.0f) {
            if (runStart < 0) {
                runStart = position;
            }
            if (!runIsDropout && position + 1 - runStart >= minRunSamples) {
                runIsDropout = neverQuietLately();
            }
            ++position;
            continue;
        }
        if (runStart >= 0) {
            if (runIsDropout) {
                if (dropoutHandler) {
                    dropoutHandler(runStart, position);
                }
            } else {
                // Zeros that were no dropout are the audio's own, and count in its level
                // only now that the run is over: counted as they came, a run would make its
                // own window quiet and so never be a dropout.
                for (std::int64_t k = runStart; k < position; ++k) {
                    countSample(0.0f);
                }
            }
            runStart = -1;
            runIsDropout = false;
        }
        countSample(sample);
        ++position;
    }
    if (runIsDropout && dropoutHandler) {
        dropoutHandler(runStart, position);
    }
}
