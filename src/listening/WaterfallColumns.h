// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

struct fftwf_plan_s;

// One column of a waterfall: the level of 0–3000 Hz in rows of RowHz, and the peak of the
// samples it covers.
struct SpectrumColumn {
    static constexpr int Rows = 300;
    static constexpr double RowHz = 10;
    static constexpr double TopHz = Rows * RowHz;
    std::array<float, Rows> levelsDb{}; // 0 dB: a full-scale sine
    float peakDbfs = -120;
};

// Turns audio into waterfall columns, one every ColumnSeconds, each the strongest of the
// spectra that start within it. The spectra last about 64 ms and overlap by half: short
// enough that a dah (150 ms at 30 wpm … 450 ms at 8 wpm) and the gaps between letters show,
// long enough for bins of about 16 Hz.
class WaterfallColumns {
public:
    static constexpr double ColumnSeconds = 0.08; // 750 columns a minute

    explicit WaterfallColumns(double rateHz);
    ~WaterfallColumns();
    WaterfallColumns(const WaterfallColumns&) = delete;
    WaterfallColumns& operator=(const WaterfallColumns&) = delete;

    void Push(std::span<const float> monoSamples,
              const std::function<void(const SpectrumColumn&)>& columnDone);

private:
    void Transform();

    int fftSize = 0;
    int hopSize = 0;
    double columnSamples = 0;
    std::vector<float> window;
    std::vector<float> input;    // the spectrum's samples, windowed
    std::vector<float> pending;  // samples not yet transformed
    std::vector<float> spectrum; // interleaved complex output
    std::array<int, SpectrumColumn::Rows> rowBin{};
    fftwf_plan_s* plan = nullptr;
    float windowGain = 1;

    SpectrumColumn column;
    bool columnHasSpectrum = false;
    float peakAbs = 0;
    double samplesInColumn = 0;
};
