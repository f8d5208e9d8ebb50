// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteadyToneCanceller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// While a tone is measured its amplitude is averaged over 10 ms and read every 10 ms: its
// phase then turns by under half a turn between readings for any error up to 50 Hz, far more
// than the spectra's bins (4 Hz) leave.
constexpr double CheckSeconds = 0.01;
constexpr double MeasureSeconds = 0.5;
// Followed, the average is over a quarter of a second: a notch 0.6 Hz wide. A keyed tone
// 50 Hz away keeps all but 1% of its amplitude out of it.
constexpr double FollowSeconds = 0.25;
// How much of the frequency error seen at each reading is corrected: slowly, so the noise
// and a keyed signal nearby do not walk the notch off the tone.
constexpr double FrequencyGain = 0.05;
// A tone whose amplitude stays under this share of its measured level for a second has
// stopped (the carrier switched off, the hum gone); it is let go.
constexpr double FaintShare = 0.3;
constexpr double FaintSeconds = 1;
// Offers nearer than this to a tone followed are that tone.
constexpr double SameToneHz = 6;
// The spectra's bins are 4 Hz apart and a steady tone's peak is placed within a hertz; a
// measurement further off than this, or a tone followed further than MaxDriftHz from its
// measurement (carriers, birdies and hum barely move), is a keyed tone beside it. Such a
// frequency is refused for RefusedSeconds.
constexpr double MaxMeasureErrorHz = 3;
constexpr double MaxDriftHz = 2;
constexpr double RefusedSeconds = 30;
// More steady tones than this (hum to 3 kHz has sixty harmonics) cost more than they help:
// the strongest are kept.
constexpr std::size_t MaxTones = 64;

} // namespace

SteadyToneCanceller::SteadyToneCanceller(double sampleRateHz)
    : rateHz(sampleRateHz), checkSamples(std::max(1L, std::lround(CheckSeconds * sampleRateHz))),
      measureChecks(std::lround(MeasureSeconds / CheckSeconds)),
      measureSmoothing(1 - std::exp(-1 / (CheckSeconds * sampleRateHz))),
      followSmoothing(1 - std::exp(-1 / (FollowSeconds * sampleRateHz)))
{
}

void SteadyToneCanceller::offer(double toneHz)
{
    if (toneHz <= 0 || toneHz >= rateHz / 2) {
        return;
    }
    for (const Tone& tone : tones) {
        if (std::abs(tone.hz - toneHz) < SameToneHz) {
            return;
        }
    }
    std::erase_if(refused, [this](const auto& r) { return r.second < samplesProcessed; });
    for (const auto& [hz, until] : refused) {
        if (std::abs(hz - toneHz) < SameToneHz) {
            return;
        }
    }
    if (tones.size() >= MaxTones) {
        const auto weakest = std::min_element(tones.begin(), tones.end(), [](auto& a, auto& b) {
            return std::abs(a.amplitude) < std::abs(b.amplitude);
        });
        tones.erase(weakest);
    }
    Tone tone;
    setFrequency(tone, toneHz);
    tones.push_back(tone);
}

void SteadyToneCanceller::setFrequency(Tone& tone, double hz) const
{
    tone.hz = hz;
    tone.rotation = std::polar(1.0, -2 * std::numbers::pi * hz / rateHz);
}

void SteadyToneCanceller::process(std::span<float> samples)
{
    samplesProcessed += static_cast<long long>(samples.size());
    const auto refusedUntil = samplesProcessed + std::llround(RefusedSeconds * rateHz);
    for (auto tone = tones.begin(); tone != tones.end();) {
        bool pulled = false;
        for (float& sample : samples) {
            pulled = step(*tone, sample) || pulled;
        }
        if (pulled) {
            refused.emplace_back(tone->hz, refusedUntil);
            tone = tones.erase(tone);
        } else {
            ++tone;
        }
    }
    std::erase_if(tones, [](const Tone& tone) {
        return tone.measured && double(tone.faintChecks) * CheckSeconds > FaintSeconds;
    });
}

bool SteadyToneCanceller::step(Tone& tone, float& sample) const
{
    const std::complex<double> mixed = double(sample) * tone.oscillator;
    tone.amplitude +=
        (tone.measured ? followSmoothing : measureSmoothing) * (mixed - tone.amplitude);
    if (tone.measured) {
        sample -= float(2 * (tone.amplitude * std::conj(tone.oscillator)).real());
    }
    tone.oscillator *= tone.rotation;
    return ++tone.samples % checkSamples == 0 && check(tone);
}

bool SteadyToneCanceller::check(Tone& tone) const
{
    // The oscillator's magnitude drifts by rounding; set it back to one now and then.
    tone.oscillator /= std::abs(tone.oscillator);
    const double readingSeconds = double(checkSamples) / rateHz;
    if (!tone.measured) {
        if (tone.samples > checkSamples) {
            tone.turning += tone.amplitude * std::conj(tone.lastCheck);
        }
        tone.lastCheck = tone.amplitude;
        if (tone.samples >= measureChecks * checkSamples) {
            // The average turns at the tone's offset from the oscillator, which turns at −f.
            const double errorHz = std::arg(tone.turning) / (2 * std::numbers::pi * readingSeconds);
            setFrequency(tone, tone.hz + errorHz);
            tone.measured = true;
            tone.measuredHz = tone.hz;
            tone.level = std::abs(tone.amplitude);
            tone.samples = 0;
            return std::abs(errorHz) > MaxMeasureErrorHz;
        }
        return false;
    }
    const double errorHz = std::arg(tone.amplitude * std::conj(tone.lastCheck)) /
                           (2 * std::numbers::pi * readingSeconds);
    tone.lastCheck = tone.amplitude;
    setFrequency(tone, tone.hz + FrequencyGain * errorHz);
    tone.faintChecks =
        std::abs(tone.amplitude) < FaintShare * tone.level ? tone.faintChecks + 1 : 0;
    return std::abs(tone.hz - tone.measuredHz) > MaxDriftHz;
}

std::vector<double> SteadyToneCanceller::followedHz() const
{
    std::vector<double> hz;
    for (const Tone& tone : tones) {
        if (tone.measured) {
            hz.push_back(tone.hz);
        }
    }
    return hz;
}
