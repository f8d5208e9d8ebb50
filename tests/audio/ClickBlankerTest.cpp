// SPDX-License-Identifier: GPL-3.0-or-later
// Clicks blanked before they weigh; the beacon, its fades and a new strong signal never.

#include "audio/ClickBlanker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double Rate = 8000;

// Noise of deviation 0.01, and a 1 kHz tone keyed on and off every 60 ms at amplitude
// toneAmplitude times gain(t).
std::vector<float> NoiseAndKeying(
    double seconds, double toneAmplitude, double (*gain)(double) = [](double) { return 1.0; })
{
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0, 0.01);
    std::vector<float> samples(std::size_t(seconds * Rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / Rate;
        const bool keyDown = int(t / 0.06) % 2 == 0;
        samples[i] = float(
            noise(random) +
            (keyDown ? toneAmplitude * gain(t) * std::sin(2 * std::numbers::pi * 1000 * t) : 0.0));
    }
    return samples;
}

std::int64_t Blanked(std::vector<float>& samples, std::size_t block)
{
    ClickBlanker blanker(Rate);
    for (std::size_t at = 0; at < samples.size(); at += block) {
        blanker.process(std::span(samples).subspan(at, std::min(block, samples.size() - at)));
    }
    return blanker.samplesBlanked();
}

TEST(ClickBlanker, BlanksClicksAndNothingTheReceiverGives)
{
    // Clicks of 0.3 (30 dB over the noise) every 0.37 s after the first second.
    std::vector<float> clicked = NoiseAndKeying(10, 0.005);
    std::vector<std::size_t> clickAt;
    for (double t = 1; t < 10; t += 0.37) {
        clickAt.push_back(std::size_t(t * Rate));
        clicked[clickAt.back()] += 0.3F;
    }
    const std::vector<float> original = clicked;
    EXPECT_GT(Blanked(clicked, 4096), 0);
    for (const std::size_t at : clickAt) {
        EXPECT_EQ(clicked[at], 0.0F) << at;
    }
    std::size_t untouched = 0;
    for (std::size_t i = 0; i < clicked.size(); ++i) {
        untouched += clicked[i] == original[i] ? 1 : 0;
    }
    // Each click and its 2 ms hold, nothing else.
    EXPECT_GE(untouched, clicked.size() - clickAt.size() * 17);

    const struct Case {
        const char* name;
        std::vector<float> samples;
    } cases[] = {
        {"a keyed tone 30 dB over the noise", NoiseAndKeying(10, 0.3)},
        {"the same in fades of 15 dB every 2 s, flutter 5 Hz",
         NoiseAndKeying(10, 0.3,
                        [](double t) {
                            return std::pow(10.0, (-7.5 * (1 - std::cos(std::numbers::pi * t)) +
                                                   std::sin(2 * std::numbers::pi * 5 * t)) /
                                                      20);
                        })},
    };
    for (Case c : cases) {
        EXPECT_EQ(Blanked(c.samples, 1), 0) << c.name;
    }
}

// A strong signal that starts after a quiet stretch is far above the level learnt there:
// what stays that loud longer than a burst is heard, and its level learnt afresh.
TEST(ClickBlanker, HearsAStrongSignalThatStartsAfterQuiet)
{
    std::vector<float> samples = NoiseAndKeying(3, 0.0);
    const std::vector<float> strong = NoiseAndKeying(5, 1.0);
    samples.insert(samples.end(), strong.begin(), strong.end());
    const std::int64_t blanked = Blanked(samples, 7);
    EXPECT_LE(blanked, std::int64_t(0.014 * Rate));
}

} // namespace
