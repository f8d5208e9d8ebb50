// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct fftwf_plan_s;

// Short-time power spectra of the audio over the band the beacon's tone can be in (a Hann
// window of about a quarter of a second, half overlapping: about 4 Hz between bins, fine
// enough to tell the beacon from a station 20 Hz away, short enough for Doppler drift).
class TonePowers {
public:
    TonePowers(double sampleRateHz, double lowHz, double highHz);
    ~TonePowers();
    TonePowers(const TonePowers&) = delete;
    TonePowers& operator=(const TonePowers&) = delete;

    // Each row: the powers of bins firstBin() … firstBin()+bins()-1, and its centre in
    // samples from the start.
    using RowHandler = std::function<void(std::span<const float> powers, double centreSample)>;
    void setRowHandler(RowHandler handler) { rowHandler = std::move(handler); }
    void push(std::span<const float> samples);

    int fftSize() const { return size; }
    int hopSamples() const { return size / 2; }
    int firstBin() const { return lowBin; }
    int bins() const { return highBin - lowBin + 1; }
    double binHz() const { return rateHz / size; }

private:
    double rateHz;
    int size;
    int lowBin;
    int highBin;
    std::vector<float> window;
    std::vector<float> pending; // samples not yet in a full window
    std::int64_t pendingStart = 0;
    float* input = nullptr;
    void* output = nullptr;
    fftwf_plan_s* plan = nullptr;
    std::vector<float> row;
    RowHandler rowHandler;
};
