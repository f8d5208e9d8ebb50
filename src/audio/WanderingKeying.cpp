// SPDX-License-Identifier: GPL-3.0-or-later
#include "WanderingKeying.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int Reach = WanderingKeying::ReachSlots;
constexpr int States = 2 * Reach + 1;
constexpr double ClearlyMovedNats = 10;

// The log chance of each step of the offset from one element's start to the next, where the
// element before is before slots long and the gap after it gap slots: each is off by up to
// jitter of its length, evenly, so the step's variance is jitter² (before² + gap²) / 3.
struct Step {
    std::array<double, States> logChance{};
    std::array<double, States> chance{};
    int reach = 0;
};

Step StepAfter(double before, double gap, double jitter)
{
    Step step;
    const double sigma = std::max(0.3, jitter * std::sqrt((before * before + gap * gap) / 3));
    step.reach = std::min(Reach, int(std::ceil(3 * sigma)));
    double sum = 0;
    for (int d = -step.reach; d <= step.reach; ++d) {
        sum += std::exp(-d * d / (2 * sigma * sigma));
    }
    for (int d = -step.reach; d <= step.reach; ++d) {
        step.logChance[std::size_t(d + Reach)] = -d * d / (2 * sigma * sigma) - std::log(sum);
        step.chance[std::size_t(d + Reach)] = std::exp(step.logChance[std::size_t(d + Reach)]);
    }
    return step;
}

} // namespace

WanderingFit FitWandering(const WanderingKeying& keying, int value)
{
    const Layout& layout = *keying.layout;
    constexpr double Never = -std::numeric_limits<double>::infinity();
    const double dah = layout.digits[0].elements.front().second;
    // The group's start was placed from the last group's end: its last element and the word
    // gap wander as any.
    const Step first = StepAfter(dah, layout.wordGap, keying.elementJitter);
    std::array<double, States> best{};
    std::array<double, States> next{};
    for (int o = -Reach; o <= Reach; ++o) {
        best[std::size_t(o + Reach)] =
            std::abs(o) <= first.reach ? first.logChance[std::size_t(o + Reach)] : Never;
    }
    auto evidenceOf = [&](const std::vector<int>& windows, int from, int o) {
        double sum = 0;
        for (const int w : windows) {
            const int slot = from + w + o;
            sum += slot < keying.span ? keying.slots[slot] : 0.0;
        }
        return sum;
    };
    bool firstElement = true;
    double previousLength = 0;
    double previousEnd = 0;
    auto key = [&](int digit, double digitStart) {
        const Place place = PlaceOf(digitStart);
        const DigitShape& shape = layout.digits[std::size_t(digit)];
        const auto& windows = layout.elementWindows[std::size_t(digit)][std::size_t(place.phase)];
        for (std::size_t e = 0; e < shape.elements.size(); ++e) {
            const auto [start, length] = shape.elements[e];
            if (!firstElement) {
                const Step step = StepAfter(previousLength, digitStart + start - previousEnd,
                                            keying.elementJitter);
                // Summed over the keyings that lead to each offset (the best alone would let a
                // wrong value pick, element by element, the noise that suits it).
                const double top = *std::max_element(best.begin(), best.end());
                std::array<double, States> weight{};
                for (std::size_t k = 0; k < States; ++k) {
                    weight[k] = std::exp(best[k] - top);
                }
                for (int o = -Reach; o <= Reach; ++o) {
                    double sum = 0;
                    for (int d = -step.reach; d <= step.reach; ++d) {
                        const int from = o - d;
                        if (from >= -Reach && from <= Reach) {
                            sum += weight[std::size_t(from + Reach)] *
                                   step.chance[std::size_t(d + Reach)];
                        }
                    }
                    next[std::size_t(o + Reach)] = sum > 0 ? top + std::log(sum) : Never;
                }
                best = next;
            }
            firstElement = false;
            for (int o = -Reach; o <= Reach; ++o) {
                best[std::size_t(o + Reach)] += evidenceOf(windows[e], place.slot, o);
            }
            previousLength = length;
            previousEnd = digitStart + start + length;
        }
    };
    const int digits[3] = {value / 100, value / 10 % 10, value % 10};
    double at = 0;
    for (int position = 0; position < 3; ++position) {
        if (position > 0) {
            at += layout.letterGap;
        }
        key(digits[position], at);
        at += layout.digits[std::size_t(digits[position])].slots;
    }
    // In deep noise the best end wanders by chance: it counts only where it fits clearly better
    // than the timing's.
    WanderingFit fit;
    const auto end = std::max_element(best.begin(), best.end());
    if (*end - best[std::size_t(Reach)] >= ClearlyMovedNats) {
        fit.endOffsetSlots = int(end - best.begin()) - Reach;
    }
    double known = at + layout.wordGap;
    if (keying.nextRowDigit >= 0) {
        key(keying.nextRowDigit, known);
        known += layout.digits[std::size_t(keying.nextRowDigit)].slots + layout.letterGap;
    }
    // Summed over the ends, each with the unknown keying after it.
    double most = Never;
    std::array<double, States> total{};
    for (int o = -Reach; o <= Reach; ++o) {
        const int from = std::clamp(int(std::lround(known)) + o, 0, keying.span);
        total[std::size_t(o + Reach)] = best[std::size_t(o + Reach)] + keying.tail[from];
        most = std::max(most, total[std::size_t(o + Reach)]);
    }
    double sum = 0;
    for (const double t : total) {
        sum += std::exp(t - most);
    }
    fit.score = most + std::log(sum);
    return fit;
}
