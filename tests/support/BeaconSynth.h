// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The beacon as a receiver hears it, made from known frames, for the decoder's tests and
// benchmarks: each frame at its own speed (within a spread of the nominal) and tone, random
// phase and start, 5 ms keying edges, optional fading and Doppler sweep, white noise at a
// stated SNR in 2500 Hz, and other stations keying Morse near it.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

struct BeaconSynthOptions {
    double rateHz = 8000;
    int frames = 2;
    double wordsPerMinute = 20;
    double speedSpread = 0.05; // each frame's speed uniform within ±this fraction
    double toneMinHz = 300;    // each frame's tone uniform in [toneMinHz, toneMaxHz]
    double toneMaxHz = 2500;
    std::optional<double> toneHz;    // every frame at this tone
    std::optional<double> snrDb2500; // none: no noise at all
    bool fading = false;             // gain dB = −5 + 5·cos(2πt / 8 s)
    // Spin fades: gain dB = −depth/2 · (1 − cos(2πt / period)), with a flutter of 1 dB at
    // flutterHz on top; depth 0: none.
    double spinFadeDepthDb = 0;
    double spinFadePeriodSeconds = 10;
    double flutterHz = 3;
    // Clicks (static, a relay): so many a second at random times, each a burst of noise
    // decaying in a millisecond (a receiver's filters ring that long), its peak 20-30 dB over the
    // noise's deviation.
    double clicksPerSecond = 0;
    // A steady carrier this many dB over the beacon's unfaded tone, carrierOffsetHz from
    // toneHz (which must be set); none when not set.
    std::optional<double> carrierDb;
    double carrierOffsetHz = 100;
    // Mains hum: humHz and its harmonics to 3 kHz, each k-th at 1/k of the first's
    // amplitude and a phase of its own, together this many dB over the beacon's unfaded tone.
    std::optional<double> humDb;
    double humHz = 50;
    bool sweep = false;    // f(t) = f0 + 500·tanh((t − T/2) / 25 s), one f0
    int otherStations = 0; // Morse traffic with "HI HI" and numbers in it
    // One more such station this many dB over the beacon's unfaded tone, neighbourOffsetHz
    // from toneHz (which must be set), keying from before the first frame to the end.
    std::optional<double> neighbourDb;
    double neighbourOffsetHz = 200;
    double maxPauseSeconds = 1; // frames follow after a word gap and up to this
    // The beacon's keying in dits (an element gap is one): a dah, the gap between the digits
    // of a group (and the letters of "HI"), the gap between groups (and words).
    double dahUnits = 3;
    double letterGapUnits = 3;
    double wordGapUnits = 7;
    // Each element and gap off its length by up to ±this fraction, at random.
    double elementJitter = 0;
    // The speed drifting within each frame, from −this fraction to +this (or the other way).
    double speedDrift = 0;
    double durationSeconds = 0;        // at least this long (noise after the frames)
    std::optional<double> leadSeconds; // silence before the first frame; none: random 0.5–3 s
    // The beacon's unfaded tone amplitude (full scale 1): low enough that noise at −16 dB
    // in 2500 Hz at 48 kHz (σ = 0.28) is seldom clipped in a 16-bit recording.
    double amplitude = 0.02;
    std::vector<std::array<int, 24>> groups;      // the frames' groups; missing ones are random
    std::vector<std::pair<int, int>> mutedDigits; // (frame, digit 0–71): keyed as silence
    std::uint64_t seed = 1;
};

struct SynthFrame {
    std::array<int, 24> groups{};
    double startSeconds = 0; // the first element of "HI HI"
    double endSeconds = 0;   // the end of its last digit
    double wordsPerMinute = 0;
    double toneHz = 0;
    std::string line() const; // "HI HI 1nn … 6nn"
};

class BeaconSynth {
public:
    explicit BeaconSynth(const BeaconSynthOptions& options);

    const std::vector<SynthFrame>& frames() const { return keyedFrames; }
    std::int64_t totalSamples() const { return total; }
    double durationSeconds() const { return double(total) / opts.rateHz; }
    // The noise's standard deviation per sample, 0 without noise.
    double noiseSigma() const { return sigma; }

    // Writes the next samples into out; returns how many (0 at the end).
    std::size_t render(std::span<float> out);
    std::vector<float> renderAll();

private:
    struct Span {
        double startSeconds;
        double endSeconds;
    };
    struct Station {
        std::vector<Span> keyDown;
        std::vector<double> frameToneHz; // the beacon: per frame
        std::vector<double> frameStarts; // the beacon: where each frame's tone begins
        double toneHz = 0;
        double amplitude = 0;
        double phase = 0;
        std::size_t next = 0; // first span not yet over
        bool beacon = false;
    };
    void keyBeacon(std::mt19937_64& random);
    void keyOtherStation(std::mt19937_64& random, double endSeconds,
                         std::optional<std::pair<double, double>> toneAndAmplitude = {});
    double beaconToneHz(const Station& station, double t) const;

    BeaconSynthOptions opts;
    std::vector<SynthFrame> keyedFrames;
    std::vector<Station> stations;
    std::int64_t total = 0;
    std::int64_t rendered = 0;
    double sigma = 0;
    std::vector<float> humPeriod; // one second of the hum, which repeats every second
    double sweepCentreSeconds = 0;
    double sweepBaseHz = 0;
    std::mt19937_64 noiseRandom;
    std::mt19937_64 clickRandom;
    double nextClickSeconds = 0;
    double clickStartSeconds = -1;
    double clickAmplitude = 0;
    std::normal_distribution<double> gauss;
};
