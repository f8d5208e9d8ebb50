// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

// Moves the followed tone to 0 Hz and averages the result over blocks of samples, giving
// complex samples at about 400 Hz: enough for keying edges at 30 wpm (a dit is 16 of them)
// and a band wide enough for any tracking error. The audio waits here until the tone track
// has reached it, since the track decides each point with the spectra after it.
//
// A real tone a·e^{jωt} + ā·e^{−jωt} comes out as a + c·ā: the block average passes a share c
// of its mirror at twice the tone (a fifth of it for a tone near 300 Hz). Each sample comes
// with its c, known from the rotator, so that the tone's mirror need not count as noise.
class Downconverter {
public:
    using SampleHandler = std::function<void(std::span<const std::complex<float>> samples,
                                             std::span<const std::complex<float>> mirrorShares)>;

    // The first sample pushed is the audio's sample firstSample.
    explicit Downconverter(double sampleRateHz, std::int64_t firstSample = 0);
    void setSampleHandler(SampleHandler handler) { sampleHandler = std::move(handler); }
    void push(std::span<const float> samples);
    // A point of the tone track: the tone at a sample, counted from the start.
    void addTonePoint(double centreSample, double toneHz);
    // Converts what the track allows; with toEnd, everything pushed.
    void process(bool toEnd);

    int samplesPerOutput() const { return block; }
    static int SamplesPerOutput(double sampleRateHz);
    double outputRateHz() const { return rateHz / block; }

private:
    double toneAt(double sample);

    double rateHz;
    int block;
    std::deque<float> raw;                       // audio not yet converted
    std::int64_t rawStart = 0;                   // the index of raw.front()
    std::deque<std::pair<double, double>> track; // (sample, tone Hz), time order
    double phase = 0;
    std::vector<std::complex<float>> out;
    std::vector<std::complex<float>> outMirrorShares;
    SampleHandler sampleHandler;
};
