// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Blanks clicks and bursts (static, a relay, a switching supply next to the receiver):
// samples far above anything the receiver gave in the last seconds are set to zero, with
// a short hold after each, before any stage weighs them. Left in, a click's energy in one
// dit outweighs the whole of a weak digit and makes a wrong one look sure. The beacon, its
// fades and the noise are never that far above their own recent level. What stays that
// loud for longer than a burst (12 ms) is a signal (a strong beacon after silence, a
// receiver turned up): the blanking stops and the level is learnt again. A blanked click
// costs its dit a tenth of its energy at most, far less than it would have added.
class ClickBlanker {
public:
    explicit ClickBlanker(double sampleRateHz);
    // Blanks the samples in place.
    void process(std::span<float> samples);
    std::int64_t samplesBlanked() const { return blanked; }

private:
    void countWindow(float magnitude);
    void updateLimit();

    std::int64_t windowSamples;
    std::int64_t holdSamples;
    double windowSum = 0; // Σ|x| of the window being filled
    std::int64_t windowCount = 0;
    std::array<float, 400> windowLevels{}; // mean |x| of the last 2 s, 5 ms each
    std::size_t windowsHeard = 0;
    float limit = 0; // 0: not enough heard yet to tell
    std::int64_t holdLeft = 0;
    std::int64_t maxBurstSamples;
    std::int64_t burstSamples = 0; // how long the present blanking has lasted
    std::int64_t blanked = 0;
};
