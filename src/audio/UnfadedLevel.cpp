// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnfadedLevel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The standard error of a run's mean, as a share of the level.
constexpr double RunPrecision = 0.05;
constexpr std::size_t FewestDits = 8;

} // namespace

double UnfadedLevel(std::span<const double> ditStrengths)
{
    if (ditStrengths.empty()) {
        return 0;
    }
    const double mean = std::accumulate(ditStrengths.begin(), ditStrengths.end(), 0.0) /
                        double(ditStrengths.size());
    if (mean <= 0) {
        return mean;
    }
    // A dit of strength s over unit noise has an energy of variance 1 + 2s.
    const double dits = std::ceil((1 + 2 * mean) / std::pow(RunPrecision * mean, 2));
    const std::size_t run =
        std::min(ditStrengths.size(), std::max(FewestDits, std::size_t(std::min(dits, 1e9))));
    double sum =
        std::accumulate(ditStrengths.begin(), ditStrengths.begin() + std::ptrdiff_t(run), 0.0);
    double best = sum;
    for (std::size_t k = run; k < ditStrengths.size(); ++k) {
        sum += ditStrengths[k] - ditStrengths[k - run];
        best = std::max(best, sum);
    }
    // The strongest of so many runs of one level is stronger by chance: by about its noise's
    // expected maximum over them, which is taken off (steady noise then reads its mean).
    const double runError = std::sqrt((1 + 2 * mean) / double(run));
    const double runs = double(ditStrengths.size()) / double(run);
    const double chanceExcess = runError * std::sqrt(2 * std::log(std::max(1.0, runs)));
    return std::max(mean, best / double(run) - chanceExcess);
}
