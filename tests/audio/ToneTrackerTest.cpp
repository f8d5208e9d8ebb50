// SPDX-License-Identifier: GPL-3.0-or-later
// The tone search and track: short-time spectra in, the beacon's tone out.

#include "audio/ToneTracker.h"
#include "BeaconSynth.h"
#include "audio/TonePowers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::vector<ToneTracker::Point> Track(const std::vector<float>& samples, double rateHz)
{
    TonePowers spectrum(rateHz, 200, 3000);
    ToneTracker tracker(spectrum.firstBin(), spectrum.binHz(), 6);
    std::vector<ToneTracker::Point> points;
    spectrum.setRowHandler(
        [&](std::span<const float> powers, double centre) { tracker.pushRow(powers, centre); });
    tracker.setPointHandler([&](const ToneTracker::Point& point) { points.push_back(point); });
    spectrum.push(samples);
    tracker.finish();
    return points;
}

TEST(ToneTracker, FindsTheKeyedToneInNoise)
{
    const struct Case {
        double rateHz;
        double toneHz;
        double snrDb;
    } cases[] = {{8000, 250, -10},
                 {8000, 1234.5, -13},
                 {8000, 2950, -10},
                 {48000, 700, -10},
                 {22050, 1800, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.toneHz << " Hz at " << c.rateHz << " Hz, " << c.snrDb << " dB");
        BeaconSynthOptions options;
        options.rateHz = c.rateHz;
        options.toneHz = c.toneHz;
        options.snrDb2500 = c.snrDb;
        options.frames = 1;
        options.wordsPerMinute = 30;
        options.seed = 3;
        BeaconSynth synth(options);
        const auto points = Track(synth.renderAll(), c.rateHz);
        const double from = synth.frames()[0].startSeconds * c.rateHz;
        const double to = synth.frames()[0].endSeconds * c.rateHz;
        int inFrame = 0;
        for (const auto& point : points) {
            if (point.centreSample > from + c.rateHz && point.centreSample < to - c.rateHz) {
                ++inFrame;
                EXPECT_TRUE(point.present);
                EXPECT_NEAR(point.toneHz, c.toneHz, 2.5);
            }
        }
        EXPECT_GT(inFrame, 100);
    }
}

TEST(ToneTracker, FollowsDriftWithoutLag)
{
    // 20 Hz/s up, keyed steadily on and off: the centred track has no lag to show.
    const double rateHz = 8000;
    std::vector<float> samples(std::size_t(rateHz * 20));
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rateHz;
        phase += 2 * std::numbers::pi * (800 + 20 * t) / rateHz;
        const bool keyDown = std::fmod(t, 0.2) < 0.12;
        samples[i] = keyDown ? float(0.3 * std::sin(phase)) : 0.0f;
    }
    for (const auto& point : Track(samples, rateHz)) {
        const double t = point.centreSample / rateHz;
        if (t > 2 && t < 18) {
            EXPECT_NEAR(point.toneHz, 800 + 20 * t, 3) << t;
        }
    }
}

TEST(ToneTracker, KeepsAPinnedTone)
{
    // Two stations; the louder one is not the one pinned.
    const double rateHz = 8000;
    std::vector<float> samples(std::size_t(rateHz * 6));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rateHz;
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 1500 * t) +
                           0.1 * std::sin(2 * std::numbers::pi * 610 * t));
    }
    TonePowers spectrum(rateHz, 200, 3000);
    ToneTracker tracker(spectrum.firstBin(), spectrum.binHz(), 6);
    tracker.pinTone(600);
    spectrum.setRowHandler(
        [&](std::span<const float> powers, double centre) { tracker.pushRow(powers, centre); });
    spectrum.push(samples);
    tracker.finish();
    EXPECT_NEAR(tracker.currentToneHz(), 610, 2);
}

TEST(ToneTracker, HoldsTheFrameToneThroughAShortAbsence)
{
    // A tone in bin 100 falls silent for a moment (a word gap deep in the noise) while a
    // noise peak stands in bin 300, higher than a tone must be to be present but not as
    // clearly as a switch asks. Inside a frame the track holds the tone; between frames the
    // peak is a new tone at once.
    constexpr int FirstBin = 50;
    constexpr double BinHz = 4;
    constexpr std::size_t Bins = 400;
    const double toneHz = (100 + FirstBin) * BinHz;
    const double peakHz = (300 + FirstBin) * BinHz;
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        ToneTracker tracker(FirstBin, BinHz, 6);
        tracker.holdFrameTone(held);
        std::vector<ToneTracker::Point> points;
        tracker.setPointHandler([&](const ToneTracker::Point& point) { points.push_back(point); });
        for (int row = 0; row < 100; ++row) {
            std::vector<float> powers(Bins, 1.0f);
            const bool gap = row >= 60 && row < 72;
            // Keyed: every fifth row falls in a gap between letters.
            powers[100] = gap || row % 5 == 4 ? 1.0f : 20.0f;
            powers[300] = gap ? 7.0f : 1.0f;
            tracker.pushRow(powers, row);
        }
        tracker.finish();
        bool jumped = false;
        for (const auto& point : points) {
            if (point.centreSample < 60 || point.centreSample >= 72) {
                EXPECT_NEAR(point.toneHz, toneHz, BinHz) << point.centreSample;
            }
            jumped = jumped || std::abs(point.toneHz - peakHz) < BinHz;
        }
        EXPECT_EQ(jumped, !held);
    }
}

} // namespace

// A carrier, hum or a birdie beside the beacon is never quiet: however strong, it is no
// keying, and the track stays on the beacon (once five seconds show it steady).
TEST(ToneTracker, FollowsTheKeyingBesideASteadyCarrier)
{
    const struct Case {
        double carrierDb;
        double offsetHz;
    } cases[] = {{0, -150}, {10, 50}, {10, 300}, {20, -400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a carrier " << c.carrierDb << " dB over the beacon, "
                                        << c.offsetHz << " Hz from it");
        BeaconSynthOptions options;
        options.toneHz = 1000;
        options.snrDb2500 = 0;
        options.frames = 1;
        options.wordsPerMinute = 20;
        options.carrierDb = c.carrierDb;
        options.carrierOffsetHz = c.offsetHz;
        options.leadSeconds = 6;
        options.seed = 5;
        BeaconSynth synth(options);
        const auto points = Track(synth.renderAll(), options.rateHz);
        const double from = synth.frames()[0].startSeconds * options.rateHz;
        const double to = synth.frames()[0].endSeconds * options.rateHz;
        int onBeacon = 0;
        int inFrame = 0;
        for (const auto& point : points) {
            if (point.centreSample > from && point.centreSample < to) {
                ++inFrame;
                onBeacon += std::abs(point.toneHz - 1000) < 5 ? 1 : 0;
            }
        }
        EXPECT_GE(onBeacon, inFrame * 95 / 100) << onBeacon << " of " << inFrame;
    }
}
