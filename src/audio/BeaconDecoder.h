// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeardFrame.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>

class BeaconPipeline;

// The streaming decoder of the beacon: one pass over the audio with bounded memory, the
// same code for a file and for live audio. Frames are handed to the frame handler from
// push() and finish() as they end.
class BeaconDecoder {
public:
    explicit BeaconDecoder(double sampleRateHz);
    ~BeaconDecoder();
    BeaconDecoder(const BeaconDecoder&) = delete;
    BeaconDecoder& operator=(const BeaconDecoder&) = delete;

    void setFrameHandler(std::function<void(const HeardFrame&)> handler);
    void push(std::span<const float> monoSamples); // blocks of any size
    void finish(); // end of the audio: a frame in progress is handed on, incomplete

    struct Status {
        double toneHz = 0;
        double wordsPerMinute = 0;
        double snrDb2500 = 0;
        bool tracking = false;
    };
    Status status() const;                      // for a live display; cheap
    void pinTone(std::optional<double> toneHz); // follow this tone only; nullopt: search
    double secondsPushed() const;

private:
    std::unique_ptr<BeaconPipeline> pipeline;
};
