// SPDX-License-Identifier: GPL-3.0-or-later
#include "Downconverter.h"

#include <cmath>
#include <numbers>

namespace {

// Points of the track further apart than this are two tones, not one drifting (the track's
// points are a fraction of a second apart, and Doppler drifts by 25 Hz/s at most).
constexpr double AnotherToneHz = 30;

} // namespace

Downconverter::Downconverter(double sampleRateHz, std::int64_t firstSample)
    : rateHz(sampleRateHz), block(SamplesPerOutput(sampleRateHz)), rawStart(firstSample)
{
}

int Downconverter::SamplesPerOutput(double sampleRateHz)
{
    return std::max(1, int(std::lround(sampleRateHz / 400)));
}

void Downconverter::push(std::span<const float> samples)
{
    raw.insert(raw.end(), samples.begin(), samples.end());
}

void Downconverter::addTonePoint(double centreSample, double toneHz)
{
    track.emplace_back(centreSample, toneHz);
}

double Downconverter::toneAt(double sample)
{
    while (track.size() > 2 && track[1].first <= sample) {
        track.pop_front();
    }
    if (track.empty()) {
        return 0;
    }
    if (track.size() == 1 || sample <= track[0].first) {
        return track[0].second;
    }
    const auto& [s0, f0] = track[0];
    const auto& [s1, f1] = track[1];
    if (sample >= s1) {
        return f1;
    }
    // Between two points of one tone the track is a straight line; a jump to another tone
    // (a new frame keyed at another pitch) is taken at once rather than swept through, so the
    // new tone's first elements are already at 0 Hz.
    if (std::abs(f1 - f0) > AnotherToneHz) {
        return f1;
    }
    return f0 + (f1 - f0) * (sample - s0) / (s1 - s0);
}

void Downconverter::process(bool toEnd)
{
    const double known = track.empty() ? -1.0 : track.back().first;
    out.clear();
    outMirrorShares.clear();
    while (raw.size() >= std::size_t(block)) {
        const double centre = double(rawStart) + block / 2.0;
        if (!toEnd && centre > known) {
            break;
        }
        const double step = 2 * std::numbers::pi * toneAt(centre) / rateHz;
        // A rotator stepped by complex multiplication: one cos and sin per block, the
        // phase carried over exactly so the tone stays coherent from block to block.
        std::complex<double> rotator = std::polar(1.0, -phase);
        const std::complex<double> turn = std::polar(1.0, -step);
        std::complex<double> sum = 0;
        for (int i = 0; i < block; ++i) {
            sum += double(raw[std::size_t(i)]) * rotator;
            rotator *= turn;
        }
        // The mean of rotator² over the block, a geometric series.
        const std::complex<double> first = std::polar(1.0, -2 * phase);
        const std::complex<double> turnTwice = turn * turn;
        const std::complex<double> mirrorShare =
            std::abs(1.0 - turnTwice) < 1e-9
                ? first
                : first * (1.0 - std::pow(turnTwice, block)) / (1.0 - turnTwice) / double(block);
        phase = std::fmod(phase + step * block, 2 * std::numbers::pi);
        out.emplace_back(sum / double(block));
        outMirrorShares.emplace_back(mirrorShare);
        raw.erase(raw.begin(), raw.begin() + block);
        rawStart += block;
    }
    if (!out.empty() && sampleHandler) {
        sampleHandler(out, outMirrorShares);
    }
}
