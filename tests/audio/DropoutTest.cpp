// SPDX-License-Identifier: GPL-3.0-or-later
// Dropouts: audio lost to zeros is no key-up, and no digit keyed across it is heard.
#include "AudioTestKit.h"
#include "audio/DropoutFinder.h"
#include "audio/MorseCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

constexpr double RateHz = 8000;

std::vector<float> Noise(double seconds, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<float> gauss(0.0f, 0.05f);
    std::vector<float> samples(std::size_t(seconds * RateHz));
    for (float& sample : samples) {
        sample = gauss(random);
    }
    return samples;
}

// A tone keyed on and off every 60 ms with nothing between: key-up exactly zero.
std::vector<float> CleanKeying(double seconds)
{
    std::vector<float> samples(std::size_t(seconds * RateHz));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool down = (i / 480) % 2 == 0;
        samples[i] = down ? float(0.3 * std::sin(2 * M_PI * 800 * double(i) / RateHz)) : 0.0f;
    }
    return samples;
}

void Zero(std::vector<float>& samples, double fromSeconds, double seconds)
{
    const auto from = std::size_t(fromSeconds * RateHz);
    std::fill_n(samples.begin() + std::ptrdiff_t(from), std::size_t(seconds * RateHz), 0.0f);
}

// The dropouts found, each as its first sample and its last end told, pushed in blocks of
// an odd size.
std::map<std::int64_t, std::int64_t> Dropouts(const std::vector<float>& samples)
{
    DropoutFinder finder(RateHz);
    std::map<std::int64_t, std::int64_t> found;
    finder.setDropoutHandler([&](std::int64_t from, std::int64_t to) { found[from] = to; });
    for (std::size_t offset = 0; offset < samples.size(); offset += 997) {
        finder.push(std::span<const float>(samples).subspan(
            offset, std::min<std::size_t>(997, samples.size() - offset)));
    }
    return found;
}

TEST(DropoutFinder, FindsLostAudioButNotTheSilenceOfCleanKeying)
{
    std::vector<float> dropout = Noise(4, 1);
    Zero(dropout, 2, 0.175);
    std::vector<float> two = Noise(4, 2);
    Zero(two, 1.5, 0.05);
    Zero(two, 2.5, 0.3);
    std::vector<float> click = Noise(4, 3);
    Zero(click, 2, 0.002);
    std::vector<float> clean = CleanKeying(4);
    Zero(clean, 2, 0.175);
    // After a codec, silence between elements is next to zero but not exactly.
    std::vector<float> coded = CleanKeying(4);
    const std::vector<float> faint = Noise(4, 4);
    for (std::size_t i = 0; i < coded.size(); ++i) {
        coded[i] += faint[i] * 1e-4f;
    }
    Zero(coded, 2, 0.175);
    // Noise of under a step of 8 bits is mostly zeros, and runs of them are its own.
    std::vector<float> faint8bit = Noise(4, 5);
    for (float& sample : faint8bit) {
        sample = std::round(sample * 0.03f * 128) / 128;
    }
    const struct Case {
        const char* name;
        const std::vector<float>& samples;
        std::map<std::int64_t, std::int64_t> dropouts;
    } cases[] = {
        {"175 ms of zeros in noise", dropout, {{16000, 17400}}},
        {"two dropouts", two, {{12000, 12400}, {20000, 22400}}},
        {"2 ms of zeros in noise", click, {}},
        {"keying without noise, whose key-up is zero", clean, {}},
        {"keying whose key-up is next to silence", coded, {}},
        {"faint noise quantised to 8 bits", faint8bit, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dropouts(c.samples), c.dropouts) << c.name;
    }
}

// Where digit (0–71) of a frame keyed as the synthesiser keys it begins, in seconds.
double DigitStartSeconds(const SynthFrame& frame, int digit)
{
    std::vector<KeyDown> keying;
    int unit = AppendKeying("HI HI", 0, keying);
    for (int k = 0; k <= digit; ++k) {
        if (k % 3 == 0) {
            unit += WordGapUnits;
        }
        if (k == digit) {
            break;
        }
        const int value = frame.groups[std::size_t(k / 3)];
        const int digitValue = k % 3 == 0 ? value / 100 : k % 3 == 1 ? value / 10 % 10 : value % 10;
        unit = AppendKeying(std::string(1, char('0' + digitValue)), unit, keying);
        if (k % 3 < 2) {
            unit += LetterGapUnits;
        }
    }
    return frame.startSeconds + unit * 1.2 / frame.wordsPerMinute;
}

TEST(BeaconDecoder, HearsNoDigitKeyedAcrossADropout)
{
    // Group 2 is 156: its 6 ("-....") without its dah reads as a 5 or as nothing.
    std::array<int, 24> groups{};
    for (int g = 0; g < 24; ++g) {
        groups[std::size_t(g)] = (g / 4 + 1) * 100 + 11 * (g % 9);
    }
    groups[1] = 156;
    groups[23] = 650;
    const struct Case {
        const char* name;
        int digit;
        double fromDitsIn; // where the dropout begins, in dits after the digit's start
        double seconds;
    } cases[] = {
        {"the first dah of a 6", 5, 0, 0.175},
        {"the middle dit of a 5", 4, 4, 0.02},
        {"the gap before a digit's first element", 4, -2, 0.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconSynthOptions options;
        options.frames = 1;
        options.toneHz = 900;
        options.snrDb2500 = 10;
        options.groups = {groups};
        options.seed = 8;
        BeaconSynth synth(options);
        std::vector<float> samples = synth.renderAll();
        const SynthFrame& keyed = synth.frames()[0];
        const double unitSeconds = 1.2 / keyed.wordsPerMinute;
        const double from = DigitStartSeconds(keyed, c.digit) + c.fromDitsIn * unitSeconds;
        std::fill_n(samples.begin() + std::ptrdiff_t(from * options.rateHz),
                    std::size_t(c.seconds * options.rateHz), 0.0f);

        const std::vector<HeardFrame> heard = DecodeSamples(samples, options.rateHz);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_FALSE(heard[0].isComplete()) << HeardLine(heard[0]);
        EXPECT_EQ(heard[0].digits[std::size_t(c.digit)], -1) << HeardLine(heard[0]);
        const std::string part = HeardLine(heard[0]);
        const std::string whole = keyed.line();
        for (std::size_t i = 0; i < part.size(); ++i) {
            ASSERT_TRUE(part[i] == '?' || part[i] == whole[i]) << part << "\n" << whole;
        }
    }
}

} // namespace
