// SPDX-License-Identifier: GPL-3.0-or-later
// A dit weighed with the phase of the key-down dits around it.

#include "audio/PhaseAidedEvidence.h"
#include "audio/KeyingEvidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double Strength = 10; // key-down energy per dit over the noise
constexpr int Reach = 3;

// A dah's three dits at slots 1–3, the phase turning by turnPerDit from dit to dit (the
// track a little off the tone), then the slot asked about at 4, with amplitude `asked`
// relative to the phase the dah's turn would give it there; the rest is silence.
double Weighed(double turnPerDit, std::complex<double> asked, bool pastTheEnd = false)
{
    std::vector<std::complex<double>> amplitudes(9, 0.0);
    const double root = std::sqrt(Strength);
    for (int k = 1; k <= 3; ++k) {
        amplitudes[std::size_t(k)] = std::polar(root, 0.3 + turnPerDit * k);
    }
    amplitudes[4] = root * asked * std::polar(1.0, 0.3 + turnPerDit * 4);
    std::vector<double> strengths(amplitudes.size(), Strength);
    std::vector<double> evidence;
    for (const auto& a : amplitudes) {
        evidence.push_back(KeyDownEvidence(std::norm(a), Strength));
    }
    std::vector<bool> unseen(amplitudes.size(), false);
    if (pastTheEnd) {
        std::fill(unseen.begin(), unseen.begin() + 4, true);
    }
    WeighWithNeighboursPhase(amplitudes, strengths, unseen.cbegin(), Reach, 0.4, evidence);
    return evidence[4];
}

TEST(PhaseAidedEvidence, ADitAtItsNeighboursPhaseCountsForMoreAndOneAgainstItForLess)
{
    const struct Case {
        const char* what;
        double turnPerDit;
        std::complex<double> asked;
        int sign; // of the change from the energy's evidence alone
    } cases[] = {
        {"a weak dit in phase", 0, 0.6, +1},
        {"a weak dit in phase, the track 1 Hz off at 20 wpm", 0.4, 0.6, +1},
        {"the same energy at the opposite phase", 0, -0.6, -1},
        {"at the opposite phase, the track off", 0.4, -0.6, -1},
        {"at right angles", 0.4, std::complex<double>(0, 0.6), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double alone = KeyDownEvidence(std::norm(c.asked) * Strength, Strength);
        const double weighed = Weighed(c.turnPerDit, c.asked);
        EXPECT_GT(c.sign * (weighed - alone), 1.0) << weighed << " against " << alone;
        // However sure the neighbours' phase, it may be no guide: never far below the
        // energy's evidence.
        EXPECT_GT(weighed, alone - 3.1);
    }
}

TEST(PhaseAidedEvidence, WithoutNeighboursTheEnergyAloneSpeaks)
{
    for (const std::complex<double> asked : {std::complex<double>(0.6), std::complex<double>(-1)}) {
        const double alone = KeyDownEvidence(std::norm(asked) * Strength, Strength);
        EXPECT_NEAR(Weighed(0, asked, true), alone, 1e-9);
    }
}

} // namespace
