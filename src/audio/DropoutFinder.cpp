// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropoutFinder.h"

#include <algorithm>
#include <cmath>

namespace {

// Noise quantised to 16 bits is exactly zero now and then, but 5 ms of zeros in a row
// (40 samples at 8 kHz) only where audio was lost.
constexpr double MinDropoutSeconds = 0.005;
// Audio whose key-up is noise has few exact zeros: under 1% even for noise a few steps of
// 16 bits strong. Audio with more is taken as made without noise, and its zeros as key-up.
constexpr double NoisyZeroShare = 0.01;
// The zero share is judged over the last two seconds, once one second has been heard.
constexpr double BucketSeconds = 0.1;
constexpr std::int64_t BucketsHeardAtLeast = 10;

} // namespace

DropoutFinder::DropoutFinder(double sampleRateHz)
    : minRunSamples(std::max<std::int64_t>(2, std::llround(MinDropoutSeconds * sampleRateHz))),
      bucketSamples(std::max<std::int64_t>(1, std::llround(BucketSeconds * sampleRateHz)))
{
}

double DropoutFinder::recentZeroShare() const
{
    std::int64_t samples = 0;
    std::int64_t zeros = 0;
    for (const Bucket& b : buckets) {
        samples += b.samples;
        zeros += b.zeros;
    }
    if (samples < BucketsHeardAtLeast * bucketSamples) {
        return 1; // too little heard to tell noise from silence
    }
    return double(zeros) / double(samples);
}

void DropoutFinder::countSample(bool zero)
{
    Bucket& current = buckets[bucket];
    ++current.samples;
    current.zeros += zero ? 1 : 0;
    if (current.samples >= bucketSamples) {
        bucket = (bucket + 1) % buckets.size();
        buckets[bucket] = Bucket{};
    }
}

void DropoutFinder::push(std::span<const float> samples)
{
    for (const float sample : samples) {
        const bool zero = sample == 0.0f;
        if (!zero) {
            if (runIsDropout && dropoutHandler) {
                dropoutHandler(runStart, position);
            }
            runStart = -1;
            runIsDropout = false;
        } else if (runStart < 0) {
            runStart = position;
        } else if (!runIsDropout && position + 1 - runStart >= minRunSamples) {
            // Judged by the audio before the run: the run's own zeros are counted in it
            // until here, which a run this short barely moves.
            runIsDropout = recentZeroShare() < NoisyZeroShare;
        }
        // A dropout's samples are not the audio's own and say nothing of its noise.
        if (!runIsDropout) {
            countSample(zero);
        }
        ++position;
    }
    if (runIsDropout && dropoutHandler) {
        dropoutHandler(runStart, position);
    }
}
