// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/HeardFrame.h"

#include <functional>
#include <optional>
#include <span>

// Stand-in until the decoder's branch is merged: hears nothing.
class BeaconDecoder {
public:
    explicit BeaconDecoder(double sampleRateHz) : rateHz(sampleRateHz) {}
    void setFrameHandler(std::function<void(const HeardFrame&)> handler) { onFrame = std::move(handler); }
    void push(std::span<const float> monoSamples) { pushed += double(monoSamples.size()) / rateHz; }
    void finish() {}
    struct Status {
        double toneHz = 0;
        double wordsPerMinute = 0;
        double snrDb2500 = 0;
        bool tracking = false;
    };
    Status status() const { return {}; }
    void pinTone(std::optional<double>) {}
    double secondsPushed() const { return pushed; }

private:
    double rateHz;
    double pushed = 0;
    std::function<void(const HeardFrame&)> onFrame;
};
