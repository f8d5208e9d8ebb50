// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

// Finds dropouts: runs of samples that are exactly zero, as a sound card, a network stream
// or a damaged file gives where audio was lost, in audio that is never quiet otherwise (a
// receiver's noise fills every key-up). What was lost is no key-up: the decoder must not
// read the beacon's silence into it. Audio made without noise, whose key-up is silence
// (exactly zero, or next to it after a codec), has no dropouts.
class DropoutFinder {
public:
    // A dropout as it grows: samples [fromSample, toSample), counted from the first sample
    // pushed. Told again with a later end while it lasts.
    using DropoutHandler = std::function<void(std::int64_t fromSample, std::int64_t toSample)>;

    explicit DropoutFinder(double sampleRateHz);
    void setDropoutHandler(DropoutHandler handler) { dropoutHandler = std::move(handler); }
    void push(std::span<const float> samples);

private:
    // Whether every stretch of the last seconds held audio louder than silence.
    bool neverQuietLately() const;
    void countSample(float sample);

    std::int64_t minRunSamples;
    std::int64_t windowSamples;
    std::int64_t position = 0; // samples pushed
    std::int64_t runStart = -1;
    bool runIsDropout = false;
    double windowSum = 0; // Σ|x| of the window being filled
    std::int64_t windowCount = 0;
    std::array<float, 400> windowLevels{}; // mean |x| of the last 2 s, 5 ms each
    std::size_t windowsHeard = 0;
    DropoutHandler dropoutHandler;
};
