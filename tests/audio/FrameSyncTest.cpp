// SPDX-License-Identifier: GPL-3.0-or-later
// The search for "HI HI" and the first row digit, at each speed.

#include "audio/FrameSync.h"
#include "AudioTestKit.h"
#include "audio/MorseCode.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Keys text from dit 0 and lays it over complex Gaussian noise from startSample on; AppendKeying's
// returned length in dits, plus 20 dits of noise after it, sizes the buffer. Each noise component
// has variance unitSamples / snr / 2, so over a dit the noise energy is unitSamples²/snr against
// the key-down's unitSamples² and snr is the energy per dit over the noise: at unitSamples 24 and
// snr 10 the sigma is about 1.1.
KeyingEvidence Keyed(const std::string& text, double unitSamples, std::int64_t startSample,
                     double snr)
{
    std::vector<KeyDown> keying;
    const int units = AppendKeying(text, 0, keying);
    std::vector<std::complex<float>> samples(std::size_t(startSample + (units + 20) * unitSamples));
    const double sigma = std::sqrt(unitSamples / snr / 2);
    // A fixed seed gives the same noise on every call with the same arguments, so each case is
    // repeatable.
    std::mt19937 random(4);
    std::normal_distribution<double> gauss(0, sigma);
    for (auto& z : samples) {
        z = std::complex<float>(float(gauss(random)), float(gauss(random)));
    }
    for (const KeyDown& element : keying) {
        // Each element's ends are cut down to whole samples: at 24 samples a dit, a dah from dit 4
        // for 3 dits keys samples 96 to 167 after startSample.
        for (int i = int(element.startUnit * unitSamples);
             i < int((element.startUnit + element.lengthUnits) * unitSamples); ++i) {
            samples[std::size_t(startSample + i)] += 1.0f;
        }
    }
    KeyingEvidence evidence;
    evidence.push(samples);
    return evidence;
}

// Dit lengths from 15 samples, each 1.5% longer than the last and below 66. That makes 100 speeds;
// at 400 samples a second they run from 32 wpm down to about 7.3 wpm, which covers the speeds
// tested below.
std::vector<double> AllSpeeds()
{
    std::vector<double> units;
    for (double unit = 15; unit < 66; unit *= 1.015) {
        units.push_back(unit);
    }
    return units;
}

TEST(FrameSync, FindsTheStartAndSpeed)
{
    const struct Case {
        double wpm;
        std::int64_t start;
    } cases[] = {{8, 500}, {13.3, 800}, {20, 1000}, {30, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wpm);
        // The dit in seconds, 1.2 / wpm, times 400 samples a second: 8 wpm gives 60 samples, 20
        // gives 24, 30 gives 16.
        const double unit = 1.2 / c.wpm * 400;
        const KeyingEvidence evidence = Keyed("HI HI 145 123", unit, c.start, 10);
        // The window of starts ends 400 samples past the keyed start, so the start lies inside it.
        // RefineSync then narrows the start and the dit that the grid of speeds gave only roughly.
        const SyncMatch rough = FindSync(evidence, 0, c.start + 400, AllSpeeds());
        const SyncMatch match = RefineSync(evidence, rough);
        EXPECT_TRUE(match.gapsQuiet);
        EXPECT_GT(match.score, 7);
        EXPECT_NEAR(double(match.startSample), double(c.start), 2);
        EXPECT_NEAR(match.unitSamples, unit, 0.01 * unit);
    }
}

// "HI HI" and the first row digit keyed with a keyer's own gaps and dahs: the search in every
// keyer's timing finds the start and learns the gaps; the textbook's pattern finds nothing.
TEST(FrameSync, LearnsTheKeyersGapsFromHiHi)
{
    // A dah of 3.3 dits, letter gaps of 4 and word gaps of 9.5, all well off the textbook's.
    const KeyingTiming keyer{3.3, 4, 9.5};
    const double unit = 24;
    std::vector<std::complex<float>> samples(std::size_t(1000 + 120 * unit));
    std::mt19937 random(6);
    // The same noise level as Keyed's at a strength of 20 per dit.
    std::normal_distribution<double> gauss(0, std::sqrt(unit / 20 / 2));
    for (auto& z : samples) {
        z = std::complex<float>(float(gauss(random)), float(gauss(random)));
    }
    for (const auto& [from, to] : TimedKeying("HI HI 1", keyer)) {
        for (int i = int(std::lround(from * unit)); i < int(std::lround(to * unit)); ++i) {
            samples[std::size_t(500 + i)] += 1.0f;
        }
    }
    KeyingEvidence evidence;
    evidence.push(samples);
    const std::vector<double> units = AllSpeeds();
    const SyncMatch textbook = FindSync(evidence, 0, 900, units);
    // The textbook's search may find something, but not this start with quiet gaps.
    EXPECT_FALSE(textbook.gapsQuiet && std::abs(textbook.startSample - 500) <= 6);
    // Only the search asked with the extra arguments is expected to find the start; RefineTiming
    // then learns the gaps and the dah from it.
    const SyncMatch learnt = RefineTiming(evidence, FindSync(evidence, 0, 900, units, {}, true));
    EXPECT_NEAR(double(learnt.startSample), 500, 3);
    EXPECT_NEAR(learnt.unitSamples, unit, 0.5);
    EXPECT_NEAR(learnt.timing.letterGapUnits, keyer.letterGapUnits, 0.2);
    EXPECT_NEAR(learnt.timing.wordGapUnits, keyer.wordGapUnits, 0.3);
    EXPECT_NEAR(learnt.timing.dahUnits, keyer.dahUnits, 0.15);
}

TEST(FrameSync, RefinesNoEarlierThanAsked)
{
    // A search that goes on a dit after a start it refused must not be led back to it, or it
    // decides the same start for ever.
    const double unit = 24;
    const KeyingEvidence evidence = Keyed("HI HI 145 123", unit, 1000, 10);
    const SyncMatch rough = FindSync(evidence, 990, 1010, AllSpeeds());
    ASSERT_NEAR(double(rough.startSample), 1000, 2);
    SyncMatch later = rough;
    // 1012 lies past the earliest start allowed below, 1010.
    later.startSample = 1012;
    EXPECT_GE(RefineSync(evidence, later, 1010).startSample, 1010);
    EXPECT_GE(FindSync(evidence, 1010, 1200, AllSpeeds()).startSample, 1010);
}

TEST(FrameSync, RefusesDigitsAndNoise)
{
    const double unit = 24;
    const struct Case {
        const char* name;
        std::string text;
    } cases[] = {{"groups of digits", "156 159 114 243 291 279 200 391"},
                 {"noise", ""},
                 {"HI alone", "HI 123 456"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyingEvidence evidence = Keyed(c.text, unit, 300, 10);
        // The last start tried leaves 60 dits of 24 samples (1440 samples) of evidence after it.
        const SyncMatch match = FindSync(evidence, 0, evidence.end() - 60 * 24, AllSpeeds());
        EXPECT_FALSE(match.gapsQuiet && match.score > 7) << match.startSample << " " << match.score;
    }
}

} // namespace
