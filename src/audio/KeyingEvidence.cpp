// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyingEvidence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::size_t SamplesPerNoiseBlock = 400;
constexpr std::size_t NoiseBlocksKept = 15;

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

void KeyingEvidence::push(std::span<const std::complex<float>> samples)
{
    for (const std::complex<float> z : samples) {
        sums.push_back(sums.back() + std::complex<double>(z));
        secondPowers.push_back(std::norm(z));
        if (secondPowers.size() == SamplesPerNoiseBlock) {
            updateNoise();
        }
    }
}

void KeyingEvidence::updateNoise()
{
    const auto quarter = secondPowers.begin() + std::ptrdiff_t(secondPowers.size() / 4);
    std::nth_element(secondPowers.begin(), quarter, secondPowers.end());
    quartiles.push_back(double(*quarter) / std::log(4.0 / 3.0));
    secondPowers.clear();
    if (quartiles.size() > NoiseBlocksKept) {
        quartiles.pop_front();
    }
    std::vector<double> sorted(quartiles.begin(), quartiles.end());
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    noise = std::max(sorted[sorted.size() / 2], 1e-20);
}

void KeyingEvidence::forgetBefore(std::int64_t index)
{
    while (base < index && sums.size() > 1) {
        sums.pop_front();
        ++base;
    }
}

double KeyingEvidence::normalisedEnergy(std::int64_t start, int length) const
{
    const std::int64_t from = std::clamp(start, base, end());
    const std::int64_t to = std::clamp(start + length, base, end());
    const std::complex<double> sum = sums[std::size_t(to - base)] - sums[std::size_t(from - base)];
    return std::norm(sum) / (noise * std::max(1, length));
}
