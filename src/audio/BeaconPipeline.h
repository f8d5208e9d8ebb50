// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BeaconDecoder.h"

#include <cstdint>

// The stages of the decoder, wired one after the other.
class BeaconPipeline {
public:
    explicit BeaconPipeline(double sampleRateHz);
    ~BeaconPipeline();

    void setFrameHandler(std::function<void(const HeardFrame&)> handler)
    {
        frameHandler = std::move(handler);
    }
    void push(std::span<const float> monoSamples);
    void finish();
    BeaconDecoder::Status status() const;
    void pinTone(std::optional<double> toneHz);
    double secondsPushed() const { return double(samplesPushed) / rateHz; }

private:
    double rateHz;
    std::int64_t samplesPushed = 0;
    std::function<void(const HeardFrame&)> frameHandler;
};
