// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BeaconSynth.h"
#include "audio/BeaconDecoder.h"
#include "audio/HeardFrame.h"
#include "audio/KeyingEvidence.h"
#include "audio/MorseCode.h"

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The groups of a heard frame as the frame line writes them ("?" for a digit not heard).
inline std::string HeardLine(const HeardFrame& frame)
{
    std::string text = "HI HI";
    for (int g = 0; g < 24; ++g) {
        text += ' ';
        for (int k = 0; k < 3; ++k) {
            const int digit = frame.digits[std::size_t(g * 3 + k)];
            text += digit >= 0 ? char('0' + digit) : '?';
        }
    }
    return text;
}

// Decodes samples in blocks of an odd size (so no stage may rely on block boundaries).
inline std::vector<HeardFrame> DecodeSamples(const std::vector<float>& samples, double rateHz)
{
    BeaconDecoder decoder(rateHz);
    std::vector<HeardFrame> frames;
    decoder.setFrameHandler([&frames](const HeardFrame& frame) { frames.push_back(frame); });
    constexpr std::size_t Block = 3001;
    for (std::size_t offset = 0; offset < samples.size(); offset += Block) {
        decoder.push(std::span<const float>(samples).subspan(
            offset, std::min(Block, samples.size() - offset)));
    }
    decoder.finish();
    return frames;
}

// The key-down spans (start and end, in dits) of a text keyed in a keyer's own timing; a
// blank is a word gap.
inline std::vector<std::pair<double, double>>
TimedKeying(std::string_view text, const KeyingTiming& timing, double jitter = 0, unsigned seed = 1)
{
    // Each element and gap off by up to jitter of its length, at random.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> off(-jitter, jitter);
    auto jittered = [&](double units) {
        return jitter > 0 ? units * (1 + off(random)) : units;
    };
    std::vector<std::pair<double, double>> spans;
    double at = 0;
    for (std::size_t c = 0; c < text.size(); ++c) {
        if (text[c] == ' ') {
            continue;
        }
        if (c > 0) {
            at += jittered(text[c - 1] == ' ' ? timing.wordGapUnits : timing.letterGapUnits);
        }
        const std::string_view pattern = MorsePattern(text[c]);
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            at += e > 0 ? jittered(1) : 0;
            const double length = jittered(pattern[e] == '-' ? timing.dahUnits : 1);
            spans.emplace_back(at, at + length);
            at += length;
        }
    }
    return spans;
}

// Downconverted samples of key-down spans (in dits) from sample startSample, amplitude 1 and
// a dit of unitSamples, and 30 dits after units, in complex noise that gives a dit an energy
// snr times that of the noise.
inline KeyingEvidence RenderedKeying(const std::vector<std::pair<double, double>>& spans,
                                     double units, double unitSamples, double snr, unsigned seed,
                                     int startSample = 100)
{
    std::vector<std::complex<float>> samples(std::size_t(startSample + (units + 30) * unitSamples));
    const double sigma = std::sqrt(unitSamples / snr / 2);
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, sigma);
    for (auto& z : samples) {
        z = std::complex<float>(float(gauss(random)), float(gauss(random)));
    }
    const std::complex<float> carrier = std::polar(1.0f, 0.7f);
    for (const auto& [from, to] : spans) {
        for (int i = int(std::lround(from * unitSamples)); i < int(std::lround(to * unitSamples));
             ++i) {
            samples[std::size_t(startSample + i)] += carrier;
        }
    }
    KeyingEvidence evidence;
    evidence.push(samples);
    return evidence;
}
