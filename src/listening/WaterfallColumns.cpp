// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/WaterfallColumns.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe; plans made anywhere in this program pass this lock.
std::mutex& PlannerLock()
{
    // A function-local static is constructed once, on first use, even when threads race to it.
    static std::mutex lock;
    return lock;
}

constexpr float SilenceDb = -160;

float PowerDb(float re, float im, float gain)
{
    const float power = (re * re + im * im) * gain;
    // Zero power and anything below -160 dB give SilenceDb, so log10 never sees zero.
    return power > 0 ? std::max(SilenceDb, 10.0F * std::log10(power)) : SilenceDb;
}

} // namespace

WaterfallColumns::WaterfallColumns(double rateHz)
{
    fftSize = 64;
    // Doubling gives the smallest power of two of at least 64 ms. At 48000 Hz the bound is 3072,
    // so fftSize is 4096 (85 ms, bins of 11.7 Hz). At 8000 Hz it is exactly 512.
    while (fftSize < 0.064 * rateHz) {
        fftSize *= 2;
    }
    // Half the size: each spectrum overlaps the one before by half.
    hopSize = fftSize / 2;
    // This is kept fractional, and it is 3840 at 48000 Hz or 3528 at 44100 Hz. The remainder
    // carried in Push keeps the columns from drifting.
    columnSamples = ColumnSeconds * rateHz;
    window.resize(static_cast<size_t>(fftSize));
    float sum = 0;
    for (int i = 0; i < fftSize; ++i) {
        window[static_cast<size_t>(i)] =
            0.5F - 0.5F * std::cos(2 * std::numbers::pi_v<float> * float(i) / float(fftSize));
        sum += window[static_cast<size_t>(i)];
    }
    // A full-scale sine gives a peak of amplitude · sum(window) / 2 in its bin: 0 dB.
    windowGain = 4.0F / (sum * sum);
    input.resize(static_cast<size_t>(fftSize));
    // A real-to-complex transform of N samples gives N/2+1 complex values, stored here as re, im
    // pairs.
    spectrum.resize(static_cast<size_t>(2 * (fftSize / 2 + 1)));
    pending.reserve(static_cast<size_t>(fftSize));
    for (int row = 0; row < SpectrumColumn::Rows; ++row) {
        // Each row reads the one bin nearest its centre. At 48000 Hz with 4096 points, row 0 (5
        // Hz) is bin 0 and row 299 (2995 Hz) is bin 256. The bin is capped at N/2.
        const double centreHz = (row + 0.5) * SpectrumColumn::RowHz;
        rowBin[static_cast<size_t>(row)] =
            std::min(fftSize / 2, static_cast<int>(std::lround(centreHz * fftSize / rateHz)));
    }
    column.levelsDb.fill(SilenceDb);
    // FFTW_ESTIMATE builds the plan from heuristics without timing trial runs.
    const std::lock_guard lock(PlannerLock());
    plan = fftwf_plan_dft_r2c_1d(fftSize, input.data(),
                                 reinterpret_cast<fftwf_complex*>(spectrum.data()), FFTW_ESTIMATE);
}

WaterfallColumns::~WaterfallColumns()
{
    const std::lock_guard lock(PlannerLock());
    fftwf_destroy_plan(plan);
}

void WaterfallColumns::Push(std::span<const float> monoSamples,
                            const std::function<void(const SpectrumColumn&)>& columnDone)
{
    for (const float sample : monoSamples) {
        pending.push_back(sample);
        peakAbs = std::max(peakAbs, std::abs(sample));
        // When fftSize samples are pending, they are transformed and the first hopSize are
        // dropped, so the next spectrum starts half a window later.
        if (static_cast<int>(pending.size()) == fftSize) {
            Transform();
            pending.erase(pending.begin(), pending.begin() + hopSize);
        }
        samplesInColumn += 1;
        // A column is emitted only once it holds a spectrum. At 48000 Hz the first spectrum needs
        // 4096 samples, more than one column's 3840, so the first column waits and covers them.
        // Subtracting rather than zeroing carries the overshoot into the next column.
        if (samplesInColumn >= columnSamples && columnHasSpectrum) {
            column.peakDbfs =
                peakAbs > 0 ? std::max(SilenceDb, 20.0F * std::log10(peakAbs)) : SilenceDb;
            columnDone(column);
            // Clears the levels, peak and flag so the next column starts from silence.
            column.levelsDb.fill(SilenceDb);
            peakAbs = 0;
            columnHasSpectrum = false;
            samplesInColumn -= columnSamples;
        }
    }
}

void WaterfallColumns::Transform()
{
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = pending[i] * window[i];
    }
    fftwf_execute(plan);
    for (int row = 0; row < SpectrumColumn::Rows; ++row) {
        const auto bin = static_cast<size_t>(rowBin[static_cast<size_t>(row)]);
        float& level = column.levelsDb[static_cast<size_t>(row)];
        // Each row keeps the strongest level among the spectra taken in this column.
        level = std::max(level, PowerDb(spectrum[2 * bin], spectrum[2 * bin + 1], windowGain));
    }
    columnHasSpectrum = true;
}
