// SPDX-License-Identifier: GPL-3.0-or-later
#include "WanderingKeying.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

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

// How far the keying got: the log chance of each offset of the last element keyed, with the
// evidence so far.
struct Progress {
    std::array<double, States> logChances{};
    bool started = false;
    double previousLength = 0; // of the last element keyed, in slots
    double previousEnd = 0;    // its end
};

class Fitter {
public:
    explicit Fitter(const WanderingKeying& asked) : keying(asked) {}

    Progress start() const
    {
        // The group's start was placed from the last group's end: its last element and the
        // word gap wander as any.
        const double dah = layout().digits[0].elements.front().second;
        const Step& first = stepAfter(dah, layout().wordGap);
        Progress progress;
        for (int o = -Reach; o <= Reach; ++o) {
            progress.logChances[std::size_t(o + Reach)] =
                std::abs(o) <= first.reach ? first.logChance[std::size_t(o + Reach)] : Never;
        }
        return progress;
    }

    // The digit keyed from digitStart (exact slots) after what progress has keyed.
    Progress key(Progress progress, int digit, double digitStart) const
    {
        const Place place = PlaceOf(digitStart);
        const DigitShape& shape = layout().digits[std::size_t(digit)];
        const auto& windows = layout().elementWindows[std::size_t(digit)][std::size_t(place.phase)];
        for (std::size_t e = 0; e < shape.elements.size(); ++e) {
            const auto [elementStart, length] = shape.elements[e];
            if (progress.started) {
                advance(progress.logChances,
                        stepAfter(progress.previousLength,
                                  digitStart + elementStart - progress.previousEnd));
            }
            progress.started = true;
            for (int o = -Reach; o <= Reach; ++o) {
                progress.logChances[std::size_t(o + Reach)] +=
                    evidenceOf(windows[e], place.slot, o);
            }
            progress.previousLength = length;
            progress.previousEnd = digitStart + elementStart + length;
        }
        return progress;
    }

    // Summed over the ends, each with the unknown keying from known on.
    double finish(const Progress& progress, double known) const
    {
        double most = Never;
        std::array<double, States> total{};
        for (int o = -Reach; o <= Reach; ++o) {
            const int from = std::clamp(int(std::lround(known)) + o, 0, keying.span);
            total[std::size_t(o + Reach)] =
                progress.logChances[std::size_t(o + Reach)] + keying.tail[from];
            most = std::max(most, total[std::size_t(o + Reach)]);
        }
        double sum = 0;
        for (const double t : total) {
            sum += std::exp(t - most);
        }
        return most + std::log(sum);
    }

    const Layout& layout() const { return *keying.layout; }

private:
    static constexpr double Never = -std::numeric_limits<double>::infinity();

    // Summed over the keyings that lead to each offset (the best alone would let a wrong value
    // pick, element by element, the noise that suits it).
    static void advance(std::array<double, States>& logChances, const Step& step)
    {
        const double top = *std::max_element(logChances.begin(), logChances.end());
        std::array<double, States> weight{};
        for (std::size_t k = 0; k < States; ++k) {
            weight[k] = std::exp(logChances[k] - top);
        }
        std::array<double, States> next{};
        for (int o = -Reach; o <= Reach; ++o) {
            double sum = 0;
            for (int d = -step.reach; d <= step.reach; ++d) {
                const int from = o - d;
                if (from >= -Reach && from <= Reach) {
                    sum += weight[std::size_t(from + Reach)] * step.chance[std::size_t(d + Reach)];
                }
            }
            next[std::size_t(o + Reach)] = sum > 0 ? top + std::log(sum) : Never;
        }
        logChances = next;
    }

    double evidenceOf(const std::vector<int>& windows, int from, int o) const
    {
        double sum = 0;
        for (const int w : windows) {
            const int slot = from + w + o;
            sum += slot < keying.span ? keying.slots[slot] : 0.0;
        }
        return sum;
    }

    // The few steps a timing has (a dit or a dah, then an element, letter or word gap), each
    // worked out once.
    const Step& stepAfter(double before, double gap) const
    {
        for (const auto& [key, step] : steps) {
            if (std::abs(key.first - before) < 1e-9 && std::abs(key.second - gap) < 1e-9) {
                return step;
            }
        }
        steps.emplace_back(std::make_pair(before, gap),
                           StepAfter(before, gap, keying.elementJitter));
        return steps.back().second;
    }

    const WanderingKeying& keying;
    mutable std::deque<std::pair<std::pair<double, double>, Step>> steps;
};

} // namespace

std::vector<WanderingFit> FitEveryValue(const WanderingKeying& keying,
                                        const std::function<bool(int)>& wanted)
{
    std::vector<WanderingFit> fits(1000);
    for (WanderingFit& fit : fits) {
        fit.score = -std::numeric_limits<double>::infinity();
    }
    const Fitter fitter(keying);
    const Layout& layout = fitter.layout();
    const Progress start = fitter.start();
    // Values that begin alike share the keying of their first digits.
    for (int d1 = 0; d1 < 10; ++d1) {
        bool any = false;
        for (int rest = 0; rest < 100 && !any; ++rest) {
            any = wanted(d1 * 100 + rest);
        }
        if (!any) {
            continue;
        }
        const Progress first = fitter.key(start, d1, 0);
        const double x2 = layout.digits[std::size_t(d1)].slots + layout.letterGap;
        for (int d2 = 0; d2 < 10; ++d2) {
            bool anyEnd = false;
            for (int d3 = 0; d3 < 10 && !anyEnd; ++d3) {
                anyEnd = wanted(d1 * 100 + d2 * 10 + d3);
            }
            if (!anyEnd) {
                continue;
            }
            const Progress second = fitter.key(first, d2, x2);
            const double x3 = x2 + layout.digits[std::size_t(d2)].slots + layout.letterGap;
            for (int d3 = 0; d3 < 10; ++d3) {
                const int value = d1 * 100 + d2 * 10 + d3;
                if (!wanted(value)) {
                    continue;
                }
                Progress third = fitter.key(second, d3, x3);
                const double end = x3 + layout.digits[std::size_t(d3)].slots;
                WanderingFit& fit = fits[std::size_t(value)];
                // In deep noise the best end wanders by chance: it counts only where it fits
                // clearly better than the timing's.
                const auto most =
                    std::max_element(third.logChances.begin(), third.logChances.end());
                if (*most - third.logChances[std::size_t(Reach)] >= ClearlyMovedNats) {
                    fit.endOffsetSlots = int(most - third.logChances.begin()) - Reach;
                }
                double known = end + layout.wordGap;
                if (keying.nextRowDigit >= 0) {
                    third = fitter.key(third, keying.nextRowDigit, known);
                    known +=
                        layout.digits[std::size_t(keying.nextRowDigit)].slots + layout.letterGap;
                }
                fit.score = fitter.finish(third, known);
            }
        }
    }
    return fits;
}
