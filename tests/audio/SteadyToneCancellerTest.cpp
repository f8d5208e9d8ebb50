// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SteadyToneCanceller.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double Rate = 8000;

// The complex amplitude of a tone of hz in samples [from, to): what a narrow filter there sees.
std::complex<double> ToneIn(const std::vector<float>& samples, double hz, std::size_t from,
                            std::size_t to)
{
    std::complex<double> sum;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * std::polar(1.0, -2 * std::numbers::pi * hz * double(i) / Rate);
    }
    return 2.0 * sum / double(to - from);
}

std::vector<float> Cancelled(std::vector<float> samples, double offeredHz)
{
    SteadyToneCanceller canceller(Rate);
    canceller.offer(offeredHz);
    for (std::size_t i = 0; i < samples.size(); i += 700) {
        canceller.process(
            std::span(samples).subspan(i, std::min<std::size_t>(700, samples.size() - i)));
    }
    return samples;
}

// A tone keyed on and off every 60 ms (dits at 20 wpm) beside a steady tone, in noise: the
// keyed tone alone and the whole.
struct KeyedBesideSteady {
    std::vector<float> keyed;
    std::vector<float> samples;
};

KeyedBesideSteady MakeKeyedBesideSteady(double seconds, double keyedHz, double steadyHz,
                                        double steadyAmplitude, double steadyPhase,
                                        double noiseSigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, noiseSigma);
    KeyedBesideSteady made;
    made.samples.resize(std::size_t(seconds * Rate));
    made.keyed.resize(made.samples.size());
    for (std::size_t i = 0; i < made.samples.size(); ++i) {
        const double t = double(i) / Rate;
        const bool down = int(t / 0.06) % 2 == 0;
        made.keyed[i] = down ? float(0.02 * std::sin(2 * std::numbers::pi * keyedHz * t)) : 0.0f;
        made.samples[i] =
            float(steadyAmplitude * std::sin(2 * std::numbers::pi * steadyHz * t + steadyPhase) +
                  double(made.keyed[i]) + noise(random));
    }
    return made;
}

} // namespace

// A carrier offered where the spectra saw it (a bin's width off) is taken out to a thirtieth of
// its amplitude within a second, while a keyed tone beside it keeps its amplitude.
TEST(SteadyToneCanceller, TakesOutTheCarrierAndLeavesTheKeyingBesideIt)
{
    const struct Case {
        double carrierHz;
        double offeredHz;
        double keyedHz;
    } cases[] = {{1100.3, 1099, 1050}, {871.9, 874, 800}, {412.6, 410, 530}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "carrier at " << c.carrierHz << " Hz");
        const auto [keyed, samples] =
            MakeKeyedBesideSteady(12, c.keyedHz, c.carrierHz, 0.063, 1, 0.05, 7);
        const std::vector<float> out = Cancelled(samples, c.offeredHz);
        for (std::size_t second = 2; second < 12; second += 3) {
            const std::size_t from = second * std::size_t(Rate);
            const std::size_t to = from + std::size_t(Rate);
            EXPECT_LT(std::abs(ToneIn(out, c.carrierHz, from, to)), 0.063 / 30) << second << " s";
            // The keyed tone's own line, before and after: the same within 2%.
            const std::complex<double> before = ToneIn(keyed, c.keyedHz, from, to);
            const std::complex<double> after = ToneIn(out, c.keyedHz, from, to);
            EXPECT_LT(std::abs(after - before), 0.02 * std::abs(before) + 0.002) << second << " s";
        }
    }
}

// A carrier switched off is let go, and what follows is left as it is.
TEST(SteadyToneCanceller, LetsGoOfACarrierThatStops)
{
    std::vector<float> samples(std::size_t(8 * Rate));
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        samples[i] = float(0.05 * std::sin(2 * std::numbers::pi * 700 * double(i) / Rate));
    }
    SteadyToneCanceller canceller(Rate);
    canceller.offer(702);
    canceller.process(std::span(samples).first(samples.size() / 2));
    ASSERT_EQ(canceller.followedHz().size(), 1u);
    EXPECT_NEAR(canceller.followedHz()[0], 700, 0.05);
    std::vector<float> quiet(std::size_t(3 * Rate), 0.0f);
    canceller.process(quiet);
    EXPECT_TRUE(canceller.followedHz().empty());
    std::vector<float> later(std::size_t(Rate), 0.01f);
    canceller.process(later);
    EXPECT_EQ(later, std::vector<float>(std::size_t(Rate), 0.01f));
}

// A weak hum harmonic 11 Hz from a strong keyed tone: measuring the harmonic is pulled onto
// the keyed tone, which must not then be followed and taken out.
TEST(SteadyToneCanceller, RefusesAKeyedToneThatPullsTheMeasurement)
{
    const auto [keyed, samples] = MakeKeyedBesideSteady(8, 1039, 1050, 0.0024, 0, 0.01, 9);
    const std::vector<float> out = Cancelled(samples, 1050.8);
    for (std::size_t second = 2; second < 8; second += 2) {
        const std::size_t from = second * std::size_t(Rate);
        const std::complex<double> before = ToneIn(keyed, 1039, from, from + std::size_t(Rate));
        const std::complex<double> after = ToneIn(out, 1039, from, from + std::size_t(Rate));
        EXPECT_LT(std::abs(after - before), 0.05 * std::abs(before)) << second << " s";
    }
}
