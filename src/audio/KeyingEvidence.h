// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ToneFreeNoise.h"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <deque>
#include <span>
#include <utility>
#include <vector>

// The downconverted audio kept for the decisions: running sums, so the tone's energy over
// any span is two look-ups (a coherent sum over a dit-long span is the matched filter of a
// keyed element), and the noise level. Keeps only what the decoder still needs.
class KeyingEvidence {
public:
    // mirrorShares: each sample's share of the tone's mirror (see Downconverter); none: 0.
    void push(std::span<const std::complex<float>> samples,
              std::span<const std::complex<float>> mirrorShares = {});
    // Forgets samples before index.
    void forgetBefore(std::int64_t index);
    // Samples [from, to) carry no audio (a dropout): they are evidence of nothing, not of
    // key up. Marked before or after the samples themselves arrive; marks may grow.
    void markLost(std::int64_t from, std::int64_t to);
    bool anyLost(std::int64_t start, std::int64_t length) const;

    std::int64_t begin() const { return base; }
    std::int64_t end() const { return base + std::int64_t(sums.size() - first) - 1; }

    // |Σ z| ² over [start, start + length), over the noise energy of that many samples:
    // about 1 on average where there is only noise.
    double normalisedEnergy(std::int64_t start, int length) const
    {
        return std::norm(sumOver(start, length)) / (noise * std::max(1, length));
    }
    // Σ z over [start, start + length), scaled so that its squared magnitude is the
    // normalised energy: the matched filter's output with its phase.
    std::complex<double> normalisedAmplitude(std::int64_t start, int length) const;
    // The noise power of one sample, as the decisions weigh the evidence against it: a
    // strong tone swells it (its mirror and keying edges: by some tenths of a dB at 10 dB in
    // 2500 Hz, by several dB for a tone under 500 Hz), where no decision is close; the
    // decisions' margins were measured with it.
    double noisePower() const { return noise; }
    // The noise power of one sample with nothing of the tone in it: for the level in the log.
    double toneFreeNoisePower() const { return toneFree.power(); }
    bool noiseKnown() const { return !secondNoise.empty(); }

private:
    void updateNoise();
    // Σ z over [start, start + length), clamped to the samples kept. The search for a frame's
    // start asks this some sixty times at every start and speed it tries.
    std::complex<double> sumOver(std::int64_t start, int length) const
    {
        const std::int64_t from = std::clamp(start, base, end());
        const std::int64_t to = std::clamp(start + length, base, end());
        return sums[first + std::size_t(to - base)] - sums[first + std::size_t(from - base)];
    }

    std::int64_t base = 0; // the index of sums[first]'s sample
    // sums[first + i]: Σ z before base + i; the sums before first are forgotten.
    std::vector<std::complex<double>> sums{0.0};
    std::size_t first = 0;
    std::deque<std::pair<std::int64_t, std::int64_t>> lost; // [from, to), in order, apart
    // Noise from the second difference of the samples, z[n] − (z[n−1] + z[n+1])/2: the
    // keyed tone changes little from one sample to the next and cancels, white noise keeps
    // 1.5 times its power, whatever share of the time the key is down. The median of each
    // second's powers (ln 2 times the mean for exponential powers) leaves out the keying
    // edges, and the median of the last seconds' figures a burst.
    std::complex<double> previous[2]{};
    int previousCount = 0;
    std::vector<float> secondPowers;
    double blockPeak = 0;
    std::deque<double> secondNoise;
    double noise = 1e-12;
    ToneFreeNoise toneFree;
};

// The log-likelihood ratio of key down against key up for a span whose normalised energy
// is energy, when key down adds snr to it on average: ln I0(2√(snr·energy)) − snr.
double KeyDownEvidence(double energy, double snr);
// The same for a span whose normalised amplitude is amplitude, when the tone's phase there
// is known in part: phasePrior = κ·e^{jμ}, the phase about μ with von Mises concentration κ
// (0: nothing known, as KeyDownEvidence).
double KeyDownEvidence(std::complex<double> amplitude, double snr, std::complex<double> phasePrior);
