// SPDX-License-Identifier: GPL-3.0-or-later
// The followed tone moved to 0 Hz.

#include "audio/Downconverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

TEST(Downconverter, TakesAJumpToAnotherToneAtOnceAndADriftAsALine)
{
    const double rateHz = 8000;
    const struct Case {
        const char* what;
        double fromHz; // the tone up to the track's second point
        double toHz;   // the tone from its third point on
        bool jump;     // the new tone begins at the second point, else it drifts to the third
    } cases[] = {
        {"a new frame at another pitch", 600, 1500, true},
        {"a drift of 20 Hz/s", 1480, 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto toneAt = [&](double t) {
            if (t <= rateHz) {
                return c.fromHz;
            }
            if (t >= 2 * rateHz || c.jump) {
                return c.toHz;
            }
            return c.fromHz + (c.toHz - c.fromHz) * (t - rateHz) / rateHz;
        };
        std::vector<float> audio(std::size_t(3 * rateHz));
        double phase = 0;
        for (std::size_t i = 0; i < audio.size(); ++i) {
            audio[i] = float(std::cos(phase));
            phase += 2 * std::numbers::pi * toneAt(double(i)) / rateHz;
        }
        Downconverter downconverter(rateHz);
        std::vector<std::complex<float>> out;
        downconverter.setSampleHandler([&](std::span<const std::complex<float>> samples,
                                           std::span<const std::complex<float>>) {
            out.insert(out.end(), samples.begin(), samples.end());
        });
        downconverter.push(audio);
        downconverter.addTonePoint(0, c.fromHz);
        downconverter.addTonePoint(rateHz, c.fromHz);
        downconverter.addTonePoint(2 * rateHz, c.toHz);
        downconverter.addTonePoint(3 * rateHz, c.toHz);
        downconverter.process(true);
        // Between the second and third points the keyed tone is at 0 Hz: a steady half of
        // its amplitude (the other half is at twice the tone, averaged away).
        const double outRate = downconverter.outputRateHz();
        for (std::size_t k = std::size_t(1.1 * outRate); k < std::size_t(1.9 * outRate); ++k) {
            ASSERT_LT(k, out.size());
            EXPECT_NEAR(std::abs(out[k]), 0.5, 0.05) << k;
        }
    }
}

// A low tone's mirror at twice its frequency is a fifth of the samples' tone; the share the
// downconverter gives with each sample tells it exactly, so the samples less it are steady.
TEST(Downconverter, TellsTheShareOfTheTonesMirrorInEachSample)
{
    const double rateHz = 8000;
    const double toneHz = 330;
    std::vector<float> audio(static_cast<std::size_t>(rateHz));
    for (std::size_t i = 0; i < audio.size(); ++i) {
        audio[i] = float(std::cos(2 * std::numbers::pi * toneHz * double(i) / rateHz + 1));
    }
    Downconverter downconverter(rateHz);
    std::vector<std::complex<float>> out;
    std::vector<std::complex<float>> shares;
    downconverter.setSampleHandler(
        [&](std::span<const std::complex<float>> samples, std::span<const std::complex<float>> s) {
            out.insert(out.end(), samples.begin(), samples.end());
            shares.insert(shares.end(), s.begin(), s.end());
        });
    downconverter.push(audio);
    downconverter.addTonePoint(0, toneHz);
    downconverter.addTonePoint(rateHz, toneHz);
    downconverter.process(true);
    ASSERT_EQ(shares.size(), out.size());
    ASSERT_GT(out.size(), 100u);
    double rawSpread = 0;
    for (std::size_t k = 1; k < out.size(); ++k) {
        rawSpread = std::max(rawSpread, double(std::abs(out[k] - out[0])));
        const auto withoutMirror = [&](std::size_t j) {
            return out[j] - shares[j] * std::conj(out[j]);
        };
        EXPECT_NEAR(std::abs(withoutMirror(k) - withoutMirror(0)), 0, 1e-3) << k;
    }
    EXPECT_GT(rawSpread, 0.1);
}

} // namespace
