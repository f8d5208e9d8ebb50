// SPDX-License-Identifier: GPL-3.0-or-later
#include "BeaconSynth.h"

#include "audio/MorseCode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace {

// Rise and fall time of each keyed element's envelope, in seconds. It is also the slack render
// allows before leaving a finished element behind.
constexpr double EdgeSeconds = 0.005;

// A new distribution is made on each call, so each draw depends only on the generator's state. The
// range is [low, high).
double Uniform(std::mt19937_64& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// Both bounds are included: UniformInt(r, 0, 3) gives 0, 1, 2 or 3.
int UniformInt(std::mt19937_64& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Raised-cosine ramp from 0 at x ≤ 0 to 1 at x ≥ 1; Edge(0.5) = 0.5.
double Edge(double x)
{
    if (x <= 0) {
        return 0;
    }
    if (x >= 1) {
        return 1;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// Pads to three digits: 7 gives "007", 640 gives "640". A longer number keeps all its digits,
// since the pad count cannot go below 0.
std::string GroupText(int group)
{
    std::string text = std::to_string(group);
    return std::string(3 - std::min<std::size_t>(3, text.size()), '0') + text;
}

} // namespace

// Gives "HI HI" and then each group, padded and preceded by a space, in the same form the beacon
// keys.
std::string SynthFrame::line() const
{
    std::string text = "HI HI";
    for (const int group : groups) {
        text += ' ' + GroupText(group);
    }
    return text;
}

// The noise and click generators are seeded from the seed XORed with different constants, so their
// draws never shift the keying draws. The beacon is keyed first because its last frame sets the
// length the other stations are keyed up to.
BeaconSynth::BeaconSynth(const BeaconSynthOptions& options)
    : opts(options), noiseRandom(options.seed ^ 0x9e3779b97f4a7c15ULL),
      clickRandom(options.seed ^ 0x2545f4914f6cdd1dULL)
{
    // The beacon and then each other station draw from this one generator in turn, so changing the
    // order changes every station after the change.
    std::mt19937_64 random(opts.seed);
    double endSeconds = opts.durationSeconds;
    if (opts.frames > 0) {
        keyBeacon(random);
        // keyedFrames is non-empty here, since frames > 0 and keyBeacon adds one frame per pass.
        endSeconds = std::max(endSeconds, keyedFrames.back().endSeconds + Uniform(random, 0.5, 2));
    }
    // At least 0.1 s, so total is above 0 even with no frames and no duration set.
    endSeconds = std::max(endSeconds, 0.1);
    for (int k = 0; k < opts.otherStations; ++k) {
        keyOtherStation(random, endSeconds);
    }
    if (opts.neighbourDb && opts.toneHz) {
        // The neighbour has a generator of its own, so adding it leaves every other draw
        // unchanged. Its amplitude comes from decibels: -6 dB gives about 0.5 times the beacon's.
        std::mt19937_64 neighbourRandom(opts.seed * 31 + 7);
        keyOtherStation(neighbourRandom, endSeconds,
                        std::pair(*opts.toneHz + opts.neighbourOffsetHz,
                                  opts.amplitude * std::pow(10.0, *opts.neighbourDb / 20)));
    }
    // Rounded up to whole samples: 10.2 s at 8000 Hz gives 81600.
    total = std::int64_t(std::ceil(endSeconds * opts.rateHz));
    if (opts.humDb) {
        std::mt19937_64 humRandom(opts.seed * 131 + 3);
        // Harmonics up to 3000 Hz, each with amplitude first/k: a 50 Hz hum has 60 of them.
        const int harmonics = int(3000 / opts.humHz);
        std::vector<double> phases;
        double sumSquares = 0;
        for (int k = 1; k <= harmonics; ++k) {
            phases.push_back(Uniform(humRandom, 0, 2 * std::numbers::pi));
            sumSquares += 1.0 / (double(k) * k);
        }
        // Σ (a/k)²/2 = (A²/2)·10^(dB/10), A the beacon's amplitude.
        const double first =
            opts.amplitude * std::sqrt(std::pow(10.0, *opts.humDb / 10) / sumSquares);
        // One second of hum, rounded to whole samples, which render replays cyclically by absolute
        // sample index.
        humPeriod.assign(std::size_t(std::lround(opts.rateHz)), 0.0f);
        for (std::size_t i = 0; i < humPeriod.size(); ++i) {
            const double t = double(i) / opts.rateHz;
            double hum = 0;
            for (int k = 1; k <= harmonics; ++k) {
                hum += first / k *
                       std::sin(2 * std::numbers::pi * opts.humHz * k * t +
                                phases[std::size_t(k - 1)]);
            }
            humPeriod[i] = float(hum);
        }
    }
    if (opts.snrDb2500) {
        // SNR = (A²/2) / (σ² · 2500 / (fs/2)).
        const double snr = std::pow(10.0, *opts.snrDb2500 / 10);
        // Example: amplitude 1, 10 dB and 8000 Hz give σ² = 0.5 / (10·2500/4000) = 0.08, so σ ≈
        // 0.283.
        sigma = std::sqrt(opts.amplitude * opts.amplitude / 2 / (snr * 2500 / (opts.rateHz / 2)));
    }
    if (opts.sweep && !keyedFrames.empty()) {
        // The sweep passes its base tone halfway through the rendered length.
        sweepCentreSeconds = double(total) / opts.rateHz / 2;
    }
}

void BeaconSynth::keyBeacon(std::mt19937_64& random)
{
    Station beacon;
    beacon.beacon = true;
    beacon.amplitude = opts.amplitude;
    beacon.phase = Uniform(random, 0, 2 * std::numbers::pi);
    // With no fixed tone, a base for the sweep is drawn from 800 to 2000 Hz.
    sweepBaseHz = opts.toneHz ? *opts.toneHz : Uniform(random, 800, 2000);
    double start = opts.leadSeconds ? *opts.leadSeconds : Uniform(random, 0.5, 3);
    for (int f = 0; f < opts.frames; ++f) {
        SynthFrame frame;
        if (std::size_t(f) < opts.groups.size()) {
            frame.groups = opts.groups[std::size_t(f)];
        } else {
            // Random groups: groups 0–22 take a row digit g/4 + 1 (1 to 6) in the hundreds plus
            // 0–99, and group 23 takes 640–659.
            for (int g = 0; g < 23; ++g) {
                frame.groups[std::size_t(g)] = (g / 4 + 1) * 100 + UniformInt(random, 0, 99);
            }
            frame.groups[23] = UniformInt(random, 640, 659);
        }
        // Each frame's speed is spread by up to ±speedSpread around the set speed.
        frame.wordsPerMinute =
            opts.wordsPerMinute * (1 + Uniform(random, -opts.speedSpread, opts.speedSpread));
        frame.toneHz = opts.toneHz ? *opts.toneHz : Uniform(random, opts.toneMinHz, opts.toneMaxHz);
        // A dit lasts 1.2 s divided by the words per minute: 20 wpm gives 0.06 s.
        const double unitSeconds = 1.2 / frame.wordsPerMinute;
        frame.startSeconds = start;
        // The elements in dits from the frame's start, each keyed as the options say.
        struct Element {
            double startUnit;
            double lengthUnits;
        };
        std::vector<Element> keying;
        std::vector<std::size_t> digitFirstElement;
        const bool jitter = opts.elementJitter > 0;
        // With jitter, each length is scaled by a factor drawn from [1 − j, 1 + j); without
        // jitter, no draw is made.
        auto off = [&](double units) {
            return jitter ? units * (1 + Uniform(random, -opts.elementJitter, opts.elementJitter))
                          : units;
        };
        double unit = 0;
        // Spaces key nothing. The gap before a character is a word gap if the character before it
        // is a space, or a letter gap otherwise, and elements within a character are one dit
        // apart.
        auto keyText = [&](std::string_view text) {
            for (std::size_t c = 0; c < text.size(); ++c) {
                if (text[c] == ' ') {
                    continue;
                }
                if (c > 0) {
                    unit += off(text[c - 1] == ' ' ? opts.wordGapUnits : opts.letterGapUnits);
                }
                const std::string_view pattern = MorsePattern(text[c]);
                for (std::size_t e = 0; e < pattern.size(); ++e) {
                    if (e > 0) {
                        unit += off(1);
                    }
                    const double length = off(pattern[e] == '-' ? opts.dahUnits : 1);
                    keying.push_back({unit, length});
                    unit += length;
                }
            }
        };
        keyText("HI HI");
        // Each group follows a word gap, and its three digits are keyed one at a time with letter
        // gaps between them.
        for (int g = 0; g < 24; ++g) {
            unit += off(opts.wordGapUnits);
            const std::string text = GroupText(frame.groups[std::size_t(g)]);
            for (int d = 0; d < 3; ++d) {
                if (d > 0) {
                    unit += off(opts.letterGapUnits);
                }
                // The first element index of each of the 72 digits (24 groups × 3). The closing
                // entry after the loop lets digit d span [first[d], first[d+1]).
                digitFirstElement.push_back(keying.size());
                keyText(std::string_view(text).substr(std::size_t(d), 1));
            }
        }
        digitFirstElement.push_back(keying.size());
        std::vector<bool> muted(keying.size(), false);
        for (const auto& [mutedFrame, digit] : opts.mutedDigits) {
            // Digits outside 0–71 are ignored. A muted element keeps its time slot, so later
            // elements do not move.
            if (mutedFrame == f && digit >= 0 && digit < 72) {
                for (std::size_t e = digitFirstElement[std::size_t(digit)];
                     e < digitFirstElement[std::size_t(digit) + 1]; ++e) {
                    muted[e] = true;
                }
            }
        }
        // A drifting clock: the dit grows or shrinks steadily over the frame, so a unit u
        // dits in lies at u·(1 + drift·(u / U − 1)) dits of the frame's mean speed.
        const double drift =
            opts.speedDrift > 0 ? (Uniform(random, 0, 1) < 0.5 ? -1 : 1) * opts.speedDrift : 0.0;
        // With drift d, the factor 1 + d(u/U − 1) is 1 − d at the start and 1 at u = U, so the
        // frame still ends at unitSeconds·U. At U/2 and d = 0.1, the factor is 0.95.
        const double frameUnits = unit;
        auto at = [&](double u) {
            return start + unitSeconds * u * (1 + drift * (u / frameUnits - 1));
        };
        for (std::size_t e = 0; e < keying.size(); ++e) {
            if (!muted[e]) {
                beacon.keyDown.push_back(
                    {at(keying[e].startUnit), at(keying[e].startUnit + keying[e].lengthUnits)});
            }
        }
        frame.endSeconds = at(unit);
        // The tone switches halfway into the word gap before each frame; the first frame's
        // boundary is 0, so its tone holds from the very start.
        beacon.frameStarts.push_back(
            f == 0 ? 0.0 : frame.startSeconds - 0.5 * opts.wordGapUnits * unitSeconds);
        beacon.frameToneHz.push_back(frame.toneHz);
        keyedFrames.push_back(frame);
        // Frames follow each other after a word gap and a random pause.
        start = frame.endSeconds + opts.wordGapUnits * unitSeconds +
                Uniform(random, 0, opts.maxPauseSeconds);
    }
    stations.push_back(std::move(beacon));
}

// The tone and amplitude are drawn even when an override is given, so the draws that follow stay
// the same either way.
void BeaconSynth::keyOtherStation(std::mt19937_64& random, double endSeconds,
                                  std::optional<std::pair<double, double>> toneAndAmplitude)
{
    static const char* const Words[] = {"HI HI", "CQ", "DE",  "TEST", "599", "5NN", "73", "TU",
                                        "HI",    "R",  "QSL", "UR",   "RST", "BK",  "K",  "PSE"};
    Station station;
    station.toneHz = Uniform(random, opts.toneMinHz, opts.toneMaxHz);
    // The amplitude lies between -10 dB and +6 dB relative to the beacon's.
    station.amplitude = opts.amplitude * std::pow(10.0, Uniform(random, -10, 6) / 20);
    station.phase = Uniform(random, 0, 2 * std::numbers::pi);
    if (toneAndAmplitude) {
        std::tie(station.toneHz, station.amplitude) = *toneAndAmplitude;
    }
    // A speed between 12 and 30 wpm.
    const double unitSeconds = 1.2 / Uniform(random, 12, 30);
    std::string text;
    // Words are added until the text reaches endSeconds / unitSeconds / 8 + 10 characters: 60 s at
    // 0.06 s per dit gives 135.
    while (text.size() < std::size_t(endSeconds / unitSeconds / 8) + 10) {
        const int kind = UniformInt(random, 0, 3);
        if (kind == 0) {
            text += Words[UniformInt(random, 0, 15)];
        } else if (kind == 1) {
            // Groups that look like the beacon's: a row digit and two more.
            text += GroupText(UniformInt(random, 1, 6) * 100 + UniformInt(random, 0, 99));
        } else if (kind == 2) {
            text += std::to_string(UniformInt(random, 0, 9999));
        } else {
            for (int k = UniformInt(random, 2, 5); k > 0; --k) {
                text += char('A' + UniformInt(random, 0, 25));
            }
        }
        text += ' ';
    }
    std::vector<KeyDown> keying;
    AppendKeying(text, 0, keying);
    const double start = Uniform(random, 0, 5);
    for (const KeyDown& k : keying) {
        const double s = start + k.startUnit * unitSeconds;
        // Keying stops at the first element that would run past endSeconds; every element after it
        // is dropped.
        if (s + k.lengthUnits * unitSeconds > endSeconds) {
            break;
        }
        station.keyDown.push_back({s, s + k.lengthUnits * unitSeconds});
    }
    stations.push_back(std::move(station));
}

double BeaconSynth::beaconToneHz(const Station& station, double t) const
{
    if (opts.sweep) {
        // The tone sweeps by ±500 Hz around the base along a tanh with a 25 s scale, and equals
        // the base at the centre.
        return sweepBaseHz + 500 * std::tanh((t - sweepCentreSeconds) / 25);
    }
    // The frame is the last one whose boundary is at or before t. A t before the first boundary
    // falls back to frame 0.
    const auto after = std::upper_bound(station.frameStarts.begin(), station.frameStarts.end(), t);
    const std::size_t index = after == station.frameStarts.begin()
                                  ? 0
                                  : std::size_t(after - station.frameStarts.begin() - 1);
    return station.frameToneHz[index];
}

std::size_t BeaconSynth::render(std::span<float> out)
{
    // rendered carries the position from call to call, so output continues where the last call
    // stopped; 0 is returned once total samples have been given.
    const std::size_t count =
        std::size_t(std::min<std::int64_t>(std::int64_t(out.size()), total - rendered));
    const double dt = 1 / opts.rateHz;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(rendered + std::int64_t(i)) * dt;
        double sample = sigma > 0 ? sigma * gauss(noiseRandom) : 0.0;
        if (opts.carrierDb && opts.toneHz) {
            sample += opts.amplitude * std::pow(10.0, *opts.carrierDb / 20) *
                      std::sin(2 * std::numbers::pi * (*opts.toneHz + opts.carrierOffsetHz) * t);
        }
        if (!humPeriod.empty()) {
            // Indexed by absolute sample number, so the hum is continuous across calls.
            sample += humPeriod[std::size_t((rendered + std::int64_t(i)) %
                                            std::int64_t(humPeriod.size()))];
        }
        if (opts.clicksPerSecond > 0) {
            if (t >= nextClickSeconds) {
                // No click fires on the first pass: it only draws the first arrival time. After
                // that, gaps are exponential with mean 1/clicksPerSecond.
                if (nextClickSeconds > 0) {
                    clickStartSeconds = t;
                    const double overNoiseDb = Uniform(clickRandom, 20, 30);
                    // A click is 20–30 dB above the noise, or above the beacon's amplitude when
                    // there is no noise.
                    clickAmplitude =
                        (sigma > 0 ? sigma : opts.amplitude) * std::pow(10.0, overNoiseDb / 20);
                }
                nextClickSeconds =
                    t + std::exponential_distribution<double>(opts.clicksPerSecond)(clickRandom);
            }
            // Each click lasts 5 ms as random noise decaying with a 1 ms time constant.
            if (clickStartSeconds >= 0 && t - clickStartSeconds < 0.005) {
                sample += clickAmplitude * std::exp(-(t - clickStartSeconds) / 0.001) *
                          Uniform(clickRandom, -1, 1);
            }
        }
        for (Station& station : stations) {
            const double toneHz = station.beacon ? beaconToneHz(station, t) : station.toneHz;
            // The phase advances on every sample, whether the key is down or not, so the tone
            // stays continuous between elements.
            station.phase += 2 * std::numbers::pi * toneHz * dt;
            if (station.phase > 2 * std::numbers::pi) {
                station.phase -= 2 * std::numbers::pi;
            }
            // Spans are taken in order: any that ended more than EdgeSeconds ago is passed, and
            // only the current one is looked at.
            while (station.next < station.keyDown.size() &&
                   station.keyDown[station.next].endSeconds + EdgeSeconds < t) {
                ++station.next;
            }
            if (station.next == station.keyDown.size()) {
                continue;
            }
            const Span& span = station.keyDown[station.next];
            // The edges are centred on the element's nominal start and end.
            const double envelope = Edge((t - span.startSeconds) / EdgeSeconds + 0.5) *
                                    Edge((span.endSeconds - t) / EdgeSeconds + 0.5);
            // Example: at the nominal start, the first factor is Edge(0.5) = 0.5. It reaches 1 at
            // 2.5 ms after the start and is 0 from 2.5 ms before it.
            if (envelope <= 0) {
                continue;
            }
            double gain = station.amplitude;
            if (station.beacon && opts.fading) {
                // Fading swings the gain between 0 and -10 dB over an 8 s cycle.
                gain *= std::pow(10.0, (-5 + 5 * std::cos(2 * std::numbers::pi * t / 8)) / 20);
            }
            if (station.beacon && opts.spinFadeDepthDb > 0) {
                // A fade from 0 down to -depth dB and back over each period, plus ±1 dB of
                // flutter.
                const double fade =
                    -opts.spinFadeDepthDb / 2 *
                        (1 - std::cos(2 * std::numbers::pi * t / opts.spinFadePeriodSeconds)) +
                    std::sin(2 * std::numbers::pi * opts.flutterHz * t);
                gain *= std::pow(10.0, fade / 20);
            }
            sample += gain * envelope * std::sin(station.phase);
        }
        out[i] = float(sample);
    }
    rendered += std::int64_t(count);
    return count;
}

std::vector<float> BeaconSynth::renderAll()
{
    // Only what is left to render: after a full render, an empty vector is returned.
    std::vector<float> samples(std::size_t(total - rendered));
    render(samples);
    return samples;
}
