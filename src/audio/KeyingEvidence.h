// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

// The downconverted audio kept for the decisions: running sums, so the tone's energy over
// any span is two look-ups (a coherent sum over a dit-long span is the matched filter of a
// keyed element), and the noise level. Keeps only what the decoder still needs.
class KeyingEvidence {
public:
    void push(std::span<const std::complex<float>> samples);
    // Forgets samples before index.
    void forgetBefore(std::int64_t index);

    std::int64_t begin() const { return base; }
    std::int64_t end() const { return base + std::int64_t(sums.size()) - 1; }

    // |Σ z| ² over [start, start + length), over the noise energy of that many samples:
    // about 1 on average where there is only noise.
    double normalisedEnergy(std::int64_t start, int length) const;
    // The noise power of one sample.
    double noisePower() const { return noise; }
    bool noiseKnown() const { return !quartiles.empty(); }

private:
    void updateNoise();

    std::int64_t base = 0;                      // the index of sums.front()'s sample
    std::deque<std::complex<double>> sums{0.0}; // sums[i]: Σ z before base + i
    // Noise from the quietest quarter of each second's sample powers: the key is up for
    // at least a third of the time in any stretch of the beacon, so a quartile falls in
    // its gaps even at high SNR. Exponential noise powers have a quartile of
    // ln(4/3) times the mean.
    std::vector<float> secondPowers;
    std::deque<double> quartiles;
    double noise = 1e-12;
};

// The log-likelihood ratio of key down against key up for a span whose normalised energy
// is energy, when key down adds snr to it on average: ln I0(2√(snr·energy)) − snr.
double KeyDownEvidence(double energy, double snr);
