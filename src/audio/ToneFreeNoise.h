// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <deque>
#include <vector>

// The noise power of one downconverted sample with nothing of the keyed tone in it, for the
// level written in the log. The second difference of the samples, z[n] − (z[n−1] + z[n+1])/2,
// keeps 1.5 times the power of white noise and cancels a steady tone, but not all of it:
// the tone's mirror (see Downconverter) turns fast, so the differences are taken of
// z − c·z̄, which holds no mirror and 1 − |c|² of the noise; and at the keying's edges the
// tone does not cancel, so a difference is left out where the samples a few before it and
// a few after it differ by more than noise does. Those samples are not in the difference,
// so noise alone is left out by chance and the median of the rest is unbiased.
class ToneFreeNoise {
public:
    void push(std::complex<double> sample, std::complex<double> mirrorShare);
    // The samples before the next one are not its neighbours (a dropout lies between).
    void restart() { count = 0; }
    bool known() const { return !blockNoise.empty(); }
    double power() const { return noise; }

private:
    static constexpr int Reach = 4; // the steadiness test's samples each side
    void endBlock();

    std::array<std::complex<double>, 2 * Reach + 1> recent{}; // mirror-free, the latest last
    std::array<double, 2 * Reach + 1> recentNoiseShare{};
    int count = 0;
    std::vector<float> differencePowers;
    std::vector<float> stepPowers;
    double blockPeak = 0;
    std::deque<double> blockNoise;
    double noise = 1e-12;
};
