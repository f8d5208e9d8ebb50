// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyingEvidence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::size_t SamplesPerNoiseBlock = 400;
constexpr std::size_t NoiseBlocksKept = 15;
constexpr double DynamicRangePower = 1e-4; // 40 dB

double LogBesselI0(double x)
{
    if (x < 3.75) {
        const double t = x * x / 4;
        // Σ tᵏ/(k!)², enough terms for x < 3.75.
        double term = 1;
        double total = 1;
        for (int k = 1; k < 16; ++k) {
            term *= t / (double(k) * k);
            total += term;
        }
        return std::log(total);
    }
    return x - 0.5 * std::log(2 * std::numbers::pi * x) +
           std::log1p(1 / (8 * x) + 9 / (128 * x * x));
}

} // namespace

double KeyDownEvidence(double energy, double snr)
{
    return LogBesselI0(2 * std::sqrt(std::max(0.0, snr * energy))) - snr;
}

double KeyDownEvidence(std::complex<double> amplitude, double snr, std::complex<double> phasePrior)
{
    const double root = std::sqrt(std::max(0.0, snr));
    return LogBesselI0(std::abs(2 * root * amplitude + phasePrior)) -
           LogBesselI0(std::abs(phasePrior)) - snr;
}

void KeyingEvidence::push(std::span<const std::complex<float>> samples,
                          std::span<const std::complex<float>> mirrorShares)
{
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::complex<double> current(samples[i]);
        // A dropout's zeros would pull the noise down, and every decision after it would
        // then look surer than it is.
        if (anyLost(end(), 1)) {
            sums.push_back(sums.back() + current);
            previousCount = 0;
            toneFree.restart();
            continue;
        }
        toneFree.push(current,
                      i < mirrorShares.size() ? std::complex<double>(mirrorShares[i]) : 0.0);
        sums.push_back(sums.back() + current);
        if (previousCount == 2) {
            secondPowers.push_back(float(std::norm(previous[1] - (previous[0] + current) / 2.0)));
        }
        blockPeak = std::max(blockPeak, std::norm(current));
        previous[0] = previous[1];
        previous[1] = current;
        previousCount = std::min(previousCount + 1, 2);
        if (secondPowers.size() == SamplesPerNoiseBlock) {
            updateNoise();
        }
    }
}

void KeyingEvidence::updateNoise()
{
    const auto middle = secondPowers.begin() + std::ptrdiff_t(secondPowers.size() / 2);
    std::nth_element(secondPowers.begin(), middle, secondPowers.end());
    // Clean audio (a synthesised or very strong signal) has next to no noise; the keying's own
    // edges then stand far above it in the gaps. No noise is taken below the dynamic range of
    // a good recording under the block's peak.
    secondNoise.push_back(
        std::max(double(*middle) / (std::log(2.0) * 1.5), blockPeak * DynamicRangePower));
    blockPeak = 0;
    secondPowers.clear();
    if (secondNoise.size() > NoiseBlocksKept) {
        secondNoise.pop_front();
    }
    std::vector<double> sorted(secondNoise.begin(), secondNoise.end());
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    noise = std::max(sorted[sorted.size() / 2], 1e-20);
}

void KeyingEvidence::forgetBefore(std::int64_t index)
{
    const auto kept = std::int64_t(sums.size() - first);
    const std::int64_t forgotten = std::clamp<std::int64_t>(index - base, 0, kept - 1);
    first += std::size_t(forgotten);
    base += forgotten;
    // The forgotten sums are dropped once they are half of the buffer, so that keeping costs
    // a constant time a sample.
    if (first > sums.size() / 2) {
        sums.erase(sums.begin(), sums.begin() + std::ptrdiff_t(first));
        first = 0;
    }
    while (!lost.empty() && lost.front().second <= base) {
        lost.pop_front();
    }
}

void KeyingEvidence::markLost(std::int64_t from, std::int64_t to)
{
    if (to <= from) {
        return;
    }
    if (!lost.empty() && from <= lost.back().second) {
        lost.back().first = std::min(lost.back().first, from);
        lost.back().second = std::max(lost.back().second, to);
        return;
    }
    lost.emplace_back(from, to);
}

bool KeyingEvidence::anyLost(std::int64_t start, std::int64_t length) const
{
    for (const auto& [from, to] : lost) {
        if (from < start + length && start < to) {
            return true;
        }
    }
    return false;
}

std::complex<double> KeyingEvidence::normalisedAmplitude(std::int64_t start, int length) const
{
    return sumOver(start, length) / std::sqrt(noise * std::max(1, length));
}
