// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BeaconDecoder.h"
#include "ClickBlanker.h"
#include "Downconverter.h"
#include "DropoutFinder.h"
#include "FrameDecoder.h"
#include "SteadyToneCanceller.h"
#include "TonePowers.h"
#include "ToneTracker.h"

#include <cstdint>
#include <deque>
#include <vector>

// The stages of the decoder, wired one after the other: the click blanker, spectra, the
// tone track (which finds the steady tones too), the steady tones' canceller, the downconverter at
// the track's tone, and the frame grammar; beside them, the dropouts, which the grammar weighs as
// no audio at all.
class BeaconPipeline {
public:
    explicit BeaconPipeline(double sampleRateHz);

    void setFrameHandler(std::function<void(const HeardFrame&)> handler)
    {
        frameHandler = std::move(handler);
    }
    void push(std::span<const float> monoSamples);
    void finish();
    BeaconDecoder::Status status() const;
    void pinTone(std::optional<double> toneHz) { tracker.pinTone(toneHz); }
    double secondsPushed() const { return double(samplesPushed) / rateHz; }

private:
    void pushUpToNextSpectrum(std::span<const float> heardSamples);
    double toneAtSeconds(double seconds) const;

    double rateHz;
    std::int64_t samplesPushed = 0;
    ClickBlanker clicks;
    std::vector<float> blanked; // the block being pushed, its clicks blanked
    SteadyToneCanceller steadyTones;
    std::vector<float> keyedOnly; // the same, its steady tones taken out
    DropoutFinder dropouts;
    TonePowers spectrum;
    ToneTracker tracker;
    Downconverter downconverter;
    FrameDecoder decoder;
    std::deque<std::pair<double, double>> toneHistory; // (seconds, tone Hz)
    bool finished = false;
    std::function<void(const HeardFrame&)> frameHandler;
};
