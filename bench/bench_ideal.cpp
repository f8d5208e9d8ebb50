// SPDX-License-Identifier: GPL-3.0-or-later
// bench_ideal: how many frames the best possible decision gets right, for scale beside
// bench_beacon. The receiver is told everything but the values: the tone, its phase (or,
// with "noncoherent", nothing of the phase), the gain at every moment and where each group
// starts. Each dit-long slot of the keying is then one matched-filter output, and each
// group is decided by maximum likelihood over the hundred values its row digit allows,
// over the same stretch the real decoder weighs (the value digits, the word gap, the next
// group's row digit, unknown keying after). A frame is written when the chances of a wrong
// group, summed over the frame, are under a budget; the table shows what each budget buys.
// Usage: bench_ideal FRAMES WPM SNR-DB SEED [fading] [noncoherent]

#include "audio/MorseCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Key-down (true) and key-up slots of one digit, with no gap after it.
std::vector<bool> DigitSlots(int digit)
{
    std::vector<bool> slots;
    for (const char element : MorsePattern(char('0' + digit))) {
        if (!slots.empty()) {
            slots.push_back(false);
        }
        slots.insert(slots.end(), element == '.' ? 1 : 3, true);
    }
    return slots;
}

enum class Slot { Up, Down, Unknown };

// What a candidate value predicts from the start of its second digit onwards.
std::vector<Slot> Prediction(int value, int nextRow, std::size_t length)
{
    std::vector<Slot> slots;
    auto add = [&](const std::vector<bool>& keyed) {
        for (const bool down : keyed) {
            slots.push_back(down ? Slot::Down : Slot::Up);
        }
    };
    add(DigitSlots(value / 10));
    slots.insert(slots.end(), LetterGapUnits, Slot::Up);
    add(DigitSlots(value % 10));
    slots.insert(slots.end(), WordGapUnits, Slot::Up);
    if (nextRow > 0) {
        add(DigitSlots(nextRow));
    }
    slots.resize(std::max(slots.size(), length), Slot::Unknown);
    slots.resize(length);
    return slots;
}

struct Options {
    int frames = 200;
    double wordsPerMinute = 20;
    double snrDb = -10;
    unsigned long long seed = 1;
    bool fading = false;
    bool coherent = true;
};

// Log-likelihood of one slot's output y (coherent: real; else its magnitude) at strength d.
double SlotEvidence(Slot slot, double y, double d, bool coherent)
{
    const double x = d * y;
    auto logBessel = [](double z) {
        return z < 50 ? std::log(std::cyl_bessel_i(0.0, z))
                      : z - std::log(2 * std::numbers::pi * z) / 2;
    };
    const double down = (coherent ? x : logBessel(x)) - d * d / 2;
    switch (slot) {
    case Slot::Up:
        return 0;
    case Slot::Down:
        return down;
    case Slot::Unknown:
        return std::max(down, 0.0) + std::log1p(std::exp(-std::abs(down))) - std::log(2.0);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_ideal FRAMES WPM SNR-DB SEED [fading] [noncoherent]\n");
        return 2;
    }
    Options options;
    options.frames = std::atoi(argv[1]);
    options.wordsPerMinute = std::atof(argv[2]);
    options.snrDb = std::atof(argv[3]);
    options.seed = std::strtoull(argv[4], nullptr, 10);
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        options.fading = options.fading || a == "fading";
        options.coherent = options.coherent && a != "noncoherent";
    }
    std::mt19937_64 random(options.seed);
    std::normal_distribution<double> noise;
    std::uniform_real_distribution<double> uniform;

    constexpr std::array<double, 7> Budgets = {1e9, 0.5, 0.2, 0.05, 0.01, 1e-3, 1e-4};
    std::array<int, Budgets.size()> right{};
    std::array<int, Budgets.size()> wrong{};
    // Values taken one by one, each written when its own chance of being wrong is under the
    // budget, as a partial frame line writes them.
    std::array<long, Budgets.size()> valuesRight{};
    std::array<long, Budgets.size()> valuesWrong{};
    constexpr std::size_t Stretch = 19 + 3 + 19 + 7 + 17; // the longest a value can reach

    for (int frame = 0; frame < options.frames; ++frame) {
        const double wpm = options.wordsPerMinute * (0.95 + 0.1 * uniform(random));
        const double ditSeconds = 1.2 / wpm;
        const double snr = std::pow(10.0, options.snrDb / 10);
        const double strength = std::sqrt(5000 * snr * ditSeconds);
        const double fadePhase = 8 * uniform(random);
        std::array<int, 24> values{};
        for (int g = 0; g < 24; ++g) {
            values[std::size_t(g)] = (g / 4 + 1) * 100 + int(uniform(random) * 100);
        }
        // The frame's keying, slot by slot, from the first group's row digit; then the
        // next frame's "H" and unknown keying.
        std::vector<bool> keyed;
        std::vector<std::size_t> valueStarts;
        for (int g = 0; g < 24; ++g) {
            const int v = values[std::size_t(g)];
            const auto row = DigitSlots(v / 100);
            keyed.insert(keyed.end(), row.begin(), row.end());
            keyed.insert(keyed.end(), LetterGapUnits, false);
            valueStarts.push_back(keyed.size());
            const auto tens = DigitSlots(v / 10 % 10);
            keyed.insert(keyed.end(), tens.begin(), tens.end());
            keyed.insert(keyed.end(), LetterGapUnits, false);
            const auto units = DigitSlots(v % 10);
            keyed.insert(keyed.end(), units.begin(), units.end());
            keyed.insert(keyed.end(), WordGapUnits, false);
        }
        while (keyed.size() < valueStarts.back() + Stretch) {
            keyed.push_back(uniform(random) < 0.5);
        }
        std::vector<double> outputs(keyed.size());
        std::vector<double> strengths(keyed.size());
        for (std::size_t k = 0; k < keyed.size(); ++k) {
            const double t = fadePhase + double(k) * ditSeconds;
            const double gainDb =
                options.fading ? -5 + 5 * std::cos(2 * std::numbers::pi * t / 8) : 0.0;
            strengths[k] = strength * std::pow(10.0, gainDb / 20);
            const double signal = keyed[k] ? strengths[k] : 0.0;
            if (options.coherent) {
                outputs[k] = signal + noise(random);
            } else {
                const double phase = 2 * std::numbers::pi * uniform(random);
                outputs[k] = std::hypot(signal * std::cos(phase) + noise(random),
                                        signal * std::sin(phase) + noise(random));
            }
        }
        double doubt = 0; // the chances of a wrong group, summed over the frame
        bool allRight = true;
        for (int g = 0; g < 24; ++g) {
            const int row = values[std::size_t(g)] / 100;
            const int nextRow = g < 23 ? values[std::size_t(g) + 1] / 100 : 0;
            std::array<double, 100> evidence{};
            for (int v = 0; v < 100; ++v) {
                const auto predicted = Prediction(v, nextRow, Stretch);
                double sum = 0;
                for (std::size_t k = 0; k < Stretch; ++k) {
                    const std::size_t at = valueStarts[std::size_t(g)] + k;
                    sum += SlotEvidence(predicted[k], outputs[at], strengths[at], options.coherent);
                }
                evidence[std::size_t(v)] = sum;
            }
            const auto best = std::max_element(evidence.begin(), evidence.end());
            double total = 0;
            for (const double e : evidence) {
                total += std::exp(e - *best);
            }
            const double valueDoubt = 1 - 1 / total;
            doubt += valueDoubt;
            const bool valueRight =
                row * 100 + int(best - evidence.begin()) == values[std::size_t(g)];
            allRight = allRight && valueRight;
            for (std::size_t b = 0; b < Budgets.size(); ++b) {
                if (valueDoubt < Budgets[b]) {
                    (valueRight ? valuesRight : valuesWrong)[b]++;
                }
            }
        }
        for (std::size_t b = 0; b < Budgets.size(); ++b) {
            if (doubt < Budgets[b]) {
                (allRight ? right : wrong)[b]++;
            }
        }
    }
    std::printf("ideal decision, %d frames, %.0f wpm, %.1f dB%s, %s:\n", options.frames,
                options.wordsPerMinute, options.snrDb, options.fading ? " faded" : "",
                options.coherent ? "phase known" : "phase unknown");
    for (std::size_t b = 0; b < Budgets.size(); ++b) {
        const double n = options.frames;
        std::printf("  %-24s right %5.1f%%  wrong frame lines %5.2f%%\n",
                    b == 0 ? "every frame written"
                           : ("doubt under " + std::to_string(Budgets[b]).substr(0, 6)).c_str(),
                    100 * right[b] / n, 100 * wrong[b] / n);
    }
    for (std::size_t b = 1; b < Budgets.size(); ++b) {
        const double n = 24.0 * options.frames;
        std::printf("  values, each under %-8s right %5.1f%%  wrong %ld of %.0f\n",
                    std::to_string(Budgets[b]).substr(0, 6).c_str(), 100 * valuesRight[b] / n,
                    valuesWrong[b], n);
    }
    return 0;
}
