// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneFreeNoise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t SamplesPerBlock = 400;
constexpr std::size_t BlocksKept = 15;
// Noise alone makes a step over this many times its mean power in one sample in twenty, and
// those are left out with no harm; the keying's edges of a tone well over the noise step
// much further.
constexpr double StepMeans = 3;
constexpr int Passes = 2;
constexpr double DynamicRangePower = 1e-4; // 40 dB, as the decisions' noise

template <typename T> double Median(std::vector<T>& values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return double(*middle);
}

} // namespace

void ToneFreeNoise::push(std::complex<double> sample, std::complex<double> mirrorShare)
{
    std::rotate(recent.begin(), recent.begin() + 1, recent.end());
    std::rotate(recentNoiseShare.begin(), recentNoiseShare.begin() + 1, recentNoiseShare.end());
    recent.back() = sample - mirrorShare * std::conj(sample);
    recentNoiseShare.back() = std::max(0.5, 1 - std::norm(mirrorShare));
    blockPeak = std::max(blockPeak, std::norm(sample));
    count = std::min(count + 1, int(recent.size()));
    if (count < int(recent.size())) {
        return;
    }
    const double share = recentNoiseShare[Reach];
    differencePowers.push_back(
        float(std::norm(recent[Reach] - (recent[Reach - 1] + recent[Reach + 1]) / 2.0) / share));
    std::complex<double> before = 0;
    std::complex<double> after = 0;
    for (int k = 0; k < Reach - 1; ++k) {
        before += recent[std::size_t(k)];
        after += recent[std::size_t(Reach + 2 + k)];
    }
    // Scaled so that noise alone steps by its own power on average.
    stepPowers.push_back(float(std::norm(after - before) / ((Reach - 1) * 2 * share)));
    if (differencePowers.size() == SamplesPerBlock) {
        endBlock();
    }
}

void ToneFreeNoise::endBlock()
{
    std::vector<float> kept = differencePowers;
    double blockPower = Median(kept) / (std::log(2.0) * 1.5);
    for (int pass = 0; pass < Passes; ++pass) {
        kept.clear();
        for (std::size_t k = 0; k < differencePowers.size(); ++k) {
            if (double(stepPowers[k]) <= StepMeans * blockPower) {
                kept.push_back(differencePowers[k]);
            }
        }
        if (kept.empty()) {
            break;
        }
        blockPower = Median(kept) / (std::log(2.0) * 1.5);
    }
    blockNoise.push_back(std::max(blockPower, blockPeak * DynamicRangePower));
    blockPeak = 0;
    differencePowers.clear();
    stepPowers.clear();
    if (blockNoise.size() > BlocksKept) {
        blockNoise.pop_front();
    }
    std::vector<double> blocks(blockNoise.begin(), blockNoise.end());
    noise = std::max(Median(blocks), 1e-20);
}
