// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BeaconDecoder.h"
#include "Downconverter.h"
#include "FrameDecoder.h"
#include "ToneTracker.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>

// One tone decoded: its track in the spectra, the downconverter at the track's tone and the
// frame grammar. A chain may begin after the audio did: its samples, frames and dropouts are
// counted from the start of the audio all the same.
class ToneChain {
public:
    // The chain's audio begins at firstSample, a multiple of the downconverter's block.
    ToneChain(double sampleRateHz, int firstBin, double binHz, int trackRowsEachSide,
              std::int64_t firstSample, double toneHz);
    void setFrameHandler(std::function<void(const HeardFrame&)> handler)
    {
        frameHandler = std::move(handler);
    }

    ToneTracker& tracker() { return track; }
    const ToneTracker& tracker() const { return track; }
    void pushAudio(std::span<const float> samples) { downconverter.push(samples); }
    void pushRow(std::span<const float> powers, double centreSample);
    // Audio samples [fromSample, toSample) were lost.
    void markLost(std::int64_t fromSample, std::int64_t toSample);
    void process() { downconverter.process(false); }
    void finish();

    bool inFrame() const { return decoder.inFrame(); }
    int groupsDecided() const { return decoder.groupsDecided(); }
    double toneHz() const { return track.currentToneHz(); }
    // How far the tone has moved since the chain began (a chain begun on the spread of a
    // stronger tone walks over to it).
    double movedHz() const { return std::abs(track.currentToneHz() - startHz); }
    // Whether the chain itself has handed on a frame.
    bool heardAFrame() const { return framesHeard; }
    // The first sample of the audio the chain decodes.
    std::int64_t firstSample() const { return firstOutput * downconverter.samplesPerOutput(); }
    // How long the tone has been missing from the spectra, in rows.
    int absentRows() const { return rowsAbsent; }
    BeaconDecoder::Status status() const;
    // The decoder's keying heard, its frame end counted from the start of the audio.
    std::optional<FrameDecoder::KeyingHeard> keyingHeard() const;
    void assumeKeyingHeard(FrameDecoder::KeyingHeard heard);
    void allowTimingSearch(bool allowed) { decoder.allowTimingSearch(allowed); }

private:
    double toneAtSeconds(double seconds) const;

    double rateHz;
    double startHz;
    std::int64_t firstOutput; // the decoder's first sample, in downconverted samples
    ToneTracker track;
    Downconverter downconverter;
    FrameDecoder decoder;
    std::deque<std::pair<double, double>> toneHistory; // (seconds, tone Hz)
    int rowsAbsent = 0;
    bool framesHeard = false;
    std::function<void(const HeardFrame&)> frameHandler;
};
