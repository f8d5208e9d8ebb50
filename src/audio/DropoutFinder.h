// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

// Finds dropouts: runs of samples that are exactly zero, as a sound card, a network stream
// or a damaged file gives where audio was lost, in audio whose key-up is otherwise noise.
// What was lost is no key-up: the decoder must not read the beacon's silence into it. Audio
// made without noise, whose key-up is exactly zero all along, has no dropouts.
class DropoutFinder {
public:
    // A dropout as it grows: samples [fromSample, toSample), counted from the first sample
    // pushed. Told again with a later end while it lasts.
    using DropoutHandler = std::function<void(std::int64_t fromSample, std::int64_t toSample)>;

    explicit DropoutFinder(double sampleRateHz);
    void setDropoutHandler(DropoutHandler handler) { dropoutHandler = std::move(handler); }
    void push(std::span<const float> samples);

private:
    // The share of zero samples in the last seconds, dropouts left out.
    double recentZeroShare() const;
    void countSample(bool zero);

    std::int64_t minRunSamples;
    std::int64_t bucketSamples;
    std::int64_t position = 0; // samples pushed
    std::int64_t runStart = -1;
    bool runIsDropout = false;
    struct Bucket {
        std::int64_t samples = 0;
        std::int64_t zeros = 0;
    };
    std::array<Bucket, 20> buckets{}; // the last two seconds, a tenth each
    std::size_t bucket = 0;
    DropoutHandler dropoutHandler;
};
