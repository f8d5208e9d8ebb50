// SPDX-License-Identifier: GPL-3.0-or-later
#include "TonePowers.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe; decoders may be made on several threads.
std::mutex& PlannerMutex()
{
    // A function-local static is built once, on first use, and the constructor and destructor both
    // lock it.
    static std::mutex mutex;
    return mutex;
}

int PowerOfTwoAtLeast(double n)
{
    // Smallest power of two not below n, never under 256: at 48000 Hz, n is 12000, so size is
    // 16384.
    int size = 256;
    while (size < n) {
        size *= 2;
    }
    return size;
}

} // namespace

TonePowers::TonePowers(double sampleRateHz, double lowHz, double highHz)
    : rateHz(sampleRateHz), size(PowerOfTwoAtLeast(sampleRateHz * 0.25))
{
    // Bin 0 (DC) is never used, and the highest bin stays below the Nyquist bin size/2.
    lowBin = std::max(1, int(std::floor(lowHz / binHz())));
    highBin = std::min(size / 2 - 1, int(std::ceil(highHz / binHz())));
    window.resize(std::size_t(size));
    for (int i = 0; i < size; ++i) {
        // Hann window sampled at half-sample points, so neither end weight is exactly zero.
        window[std::size_t(i)] =
            float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / size));
    }
    row.resize(std::size_t(bins()));
    std::lock_guard lock(PlannerMutex());
    input = fftwf_alloc_real(std::size_t(size));
    output = fftwf_alloc_complex(std::size_t(size / 2 + 1));
    plan = fftwf_plan_dft_r2c_1d(size, input, static_cast<fftwf_complex*>(output), FFTW_ESTIMATE);
}

TonePowers::~TonePowers()
{
    std::lock_guard lock(PlannerMutex());
    fftwf_destroy_plan(plan);
    fftwf_free(input);
    fftwf_free(output);
}

void TonePowers::push(std::span<const float> samples)
{
    pending.insert(pending.end(), samples.begin(), samples.end());
    const std::size_t hop = std::size_t(hopSamples());
    std::size_t offset = 0;
    // Windows start hop (size/2) apart, so each overlaps the next by half.
    while (pending.size() - offset >= std::size_t(size)) {
        for (int i = 0; i < size; ++i) {
            input[i] = pending[offset + std::size_t(i)] * window[std::size_t(i)];
        }
        fftwf_execute(plan);
        const auto* bins = static_cast<const fftwf_complex*>(output);
        for (int b = lowBin; b <= highBin; ++b) {
            row[std::size_t(b - lowBin)] = bins[b][0] * bins[b][0] + bins[b][1] * bins[b][1];
        }
        if (rowHandler) {
            // The centre is the absolute index of the window's first sample plus size/2.
            rowHandler(row, double(pendingStart + std::int64_t(offset)) + size / 2.0);
        }
        offset += hop;
    }
    // Consumed samples are dropped, and pendingStart advances by the same count, so later centres
    // stay absolute.
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(offset));
    pendingStart += std::int64_t(offset);
}
