// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhaseAidedEvidence.h"

#include "KeyingEvidence.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the phase read from the neighbours may be off besides their noise (a variance
// in rad², added to that of the reading): the track's few tenths of a hertz of error.
constexpr double PhaseWander = 0.02;
// How often the neighbours' phase is no guide at all.
constexpr double PhaseLostChance = 0.05;

double LogSumExp(double a, double b)
{
    const double top = std::max(a, b);
    return top + std::log(std::exp(a - top) + std::exp(b - top));
}

} // namespace

void WeighWithNeighboursPhase(std::span<const std::complex<double>> amplitudes,
                              std::span<const double> strengths,
                              std::vector<bool>::const_iterator unseen, int reachUnits,
                              double keyDownChance, std::span<double> evidence)
{
    const int slots = int(amplitudes.size());
    // Each slot's chance of key down from its energy alone weighs it in its neighbours'
    // reading of the phase.
    std::vector<double> keyDown(std::size_t(slots), 0.0);
    const double priorOdds = std::log(keyDownChance / (1 - keyDownChance));
    for (int u = 0; u < slots; ++u) {
        if (!unseen[u]) {
            const double odds = std::clamp(evidence[std::size_t(u)] + priorOdds, -50.0, 50.0);
            keyDown[std::size_t(u)] = 1 / (1 + std::exp(-odds));
        }
    }
    // The phase turns by the same angle from each dit to the next where the track is a
    // little off the tone: read from the key-down dits next to each other over the stretch.
    std::complex<double> lagOne = 0;
    for (int u = 0; u + 1 < slots; ++u) {
        lagOne += keyDown[std::size_t(u)] * keyDown[std::size_t(u + 1)] *
                  amplitudes[std::size_t(u + 1)] * std::conj(amplitudes[std::size_t(u)]);
    }
    const std::complex<double> turnBack =
        std::abs(lagOne) > 0 ? std::conj(lagOne) / std::abs(lagOne) : 1.0;
    // turns[reachUnits + d]: the turn back from d dits away.
    std::vector<std::complex<double>> turns(std::size_t(2 * reachUnits + 1));
    for (int d = -reachUnits; d <= reachUnits; ++d) {
        turns[std::size_t(reachUnits + d)] = std::pow(turnBack, d);
    }
    for (int u = 0; u < slots; ++u) {
        if (unseen[u]) {
            continue;
        }
        // The neighbours' key down summed at this slot's phase: their tone at phase μ, with
        // von Mises concentration κ from their strength over their noise.
        std::complex<double> reference = 0;
        double signal = 0;
        double noise = 1e-12;
        for (int k = std::max(0, u - reachUnits); k <= std::min(slots - 1, u + reachUnits); ++k) {
            if (k == u || unseen[k]) {
                continue;
            }
            const double weight = keyDown[std::size_t(k)];
            reference +=
                weight * amplitudes[std::size_t(k)] * turns[std::size_t(reachUnits + k - u)];
            signal += weight * std::sqrt(strengths[std::size_t(k)]);
            noise += weight * weight;
        }
        double kappa = 2 * signal * std::abs(reference) / noise;
        kappa /= 1 + kappa * PhaseWander;
        const std::complex<double> prior =
            std::abs(reference) > 0 ? kappa * reference / std::abs(reference) : 0.0;
        const double inPhase =
            KeyDownEvidence(amplitudes[std::size_t(u)], strengths[std::size_t(u)], prior);
        const double energyAlone = evidence[std::size_t(u)];
        evidence[std::size_t(u)] = LogSumExp(inPhase + std::log1p(-PhaseLostChance),
                                             energyAlone + std::log(PhaseLostChance));
    }
}
