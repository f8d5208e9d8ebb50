// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BeaconDecoder.h"
#include "ClickBlanker.h"
#include "DropoutFinder.h"
#include "SteadyToneCanceller.h"
#include "ToneChain.h"
#include "TonePowers.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The stages of the decoder, wired one after the other: the click blanker, spectra (which
// find the steady tones too), the steady tones' canceller, and a chain for each keyed tone
// decoded (its track, the downconverter at its tone and the frame grammar); beside them,
// the dropouts, which the grammar weighs as no audio at all.
//
// A scout follows the strongest keyed tone in the spectra and finds every keyed tone that
// stands above the noise (and the steady tones). Each keyed tone away from every chain's
// gets a chain of its own, started a little before it was found, which follows that tone
// only: a louder station beside the beacon does not take the decoder away from it, and a
// chain never jumps to another tone between two frames. Each frame is written once,
// whichever chains heard it.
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
    void pinTone(std::optional<double> toneHz);
    double secondsPushed() const { return double(samplesPushed) / rateHz; }

private:
    void pushUpToNextSpectrum(std::span<const float> heardSamples);
    void startChain(double toneHz);
    void startChainsAtNewTones();
    void retireIdleChains();
    void handOn(const HeardFrame& frame);

    double rateHz;
    std::int64_t samplesPushed = 0;
    ClickBlanker clicks;
    std::vector<float> blanked; // the block being pushed, its clicks blanked
    SteadyToneCanceller steadyTones;
    std::vector<float> keyedOnly; // the same, its steady tones taken out
    // The last seconds of keyedOnly and of the spectra, for a chain started at a tone just
    // found: its track and its audio begin together, before the tone stood out.
    std::deque<float> recentAudio;
    std::deque<std::pair<std::vector<float>, double>> recentRows; // (powers, centre sample)
    DropoutFinder dropouts;
    // The spectra of the audio as heard, where the steady tones are found, and of the audio
    // without them, where the keyed tones are: a beacon a few hertz from a carrier or a hum
    // harmonic is seen once they are taken out.
    TonePowers heardSpectrum;
    ToneTracker steadyFinder;
    TonePowers spectrum;
    ToneTracker scout;
    std::vector<std::unique_ptr<ToneChain>> chains;
    std::optional<double> pinnedHz;
    std::deque<double> recentFrameStarts; // of the frames handed on, in seconds
    double lastFrameEndSeconds = 0;       // of the last frame handed on (0: none yet)
    BeaconDecoder::Status lastHeard;      // the speed and level of the last frame handed on
    bool finished = false;
    std::function<void(const HeardFrame&)> frameHandler;
};
