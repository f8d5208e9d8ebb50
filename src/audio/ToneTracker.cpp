// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// A tone is present when its summed power is this many times the median bin's: noise
// alone reaches 3 in about one window in a thousand over the 700 bins searched, with
// thirteen rows summed; the beacon at −16 dB in 2500 Hz keyed at 20 wpm reaches 6.
constexpr float PresentRatio = 3.0f;
// Once following a tone, a peak elsewhere takes over only when this much stronger, so a
// neighbour that is briefly louder in a fade does not steal the decoder.
constexpr float SwitchRatio = 2.5f;
// How far a followed tone may move between rows and still be the same tone (Doppler
// drift is below 25 Hz/s; rows are an eighth of a second apart at most).
constexpr double FollowHz = 30;

} // namespace

ToneTracker::ToneTracker(int firstBin, double binHz, int rowsEachSide)
    : lowBin(firstBin), hzPerBin(binHz), side(rowsEachSide)
{
}

void ToneTracker::pushRow(std::span<const float> powers, double centreSample)
{
    rows.emplace_back(powers.begin(), powers.end());
    centres.push_back(centreSample);
    while (rows.size() > decided + std::size_t(side)) {
        decide(decided);
        ++decided;
    }
    while (decided > std::size_t(side)) {
        rows.pop_front();
        centres.pop_front();
        --decided;
    }
}

void ToneTracker::finish()
{
    while (decided < rows.size()) {
        decide(decided);
        ++decided;
    }
}

void ToneTracker::decide(std::size_t index)
{
    const std::size_t first = index >= std::size_t(side) ? index - std::size_t(side) : 0;
    const std::size_t last = std::min(rows.size() - 1, index + std::size_t(side));
    const std::size_t bins = rows[index].size();
    sum.assign(bins, 0.0f);
    for (std::size_t r = first; r <= last; ++r) {
        for (std::size_t b = 0; b < bins; ++b) {
            sum[b] += rows[r][b];
        }
    }
    // Adjacent bins summed: a tone between two bins counts whole.
    std::vector<float> pair(bins, 0.0f);
    for (std::size_t b = 0; b + 1 < bins; ++b) {
        pair[b] = sum[b] + sum[b + 1];
    }
    std::vector<float> sorted(pair.begin(), pair.end() - 1);
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const float median = std::max(sorted[sorted.size() / 2], 1e-30f);

    auto binOf = [this](double hz) {
        return hz / hzPerBin - lowBin;
    };
    auto bestIn = [&](double lowIndex, double highIndex) {
        const std::size_t from = std::size_t(std::clamp(lowIndex, 0.0, double(bins - 2)));
        const std::size_t to = std::size_t(std::clamp(highIndex, 0.0, double(bins - 2)));
        std::size_t best = from;
        for (std::size_t b = from; b <= to; ++b) {
            if (pair[b] > pair[best]) {
                best = b;
            }
        }
        return best;
    };
    std::size_t best;
    if (pinnedHz) {
        best = bestIn(binOf(*pinnedHz - FollowHz), binOf(*pinnedHz + FollowHz));
    } else {
        best = bestIn(0, double(bins - 2));
        if (lastPresent) {
            const std::size_t near = bestIn(binOf(lastHz - FollowHz), binOf(lastHz + FollowHz));
            if (pair[near] > median * PresentRatio && pair[best] < pair[near] * SwitchRatio) {
                best = near;
            }
        }
    }
    // The peak between the two bins of the best pair, by the parabola through three bins.
    std::size_t peak = sum[best + 1] > sum[best] ? best + 1 : best;
    double offset = 0;
    if (peak > 0 && peak + 1 < bins) {
        const double a = std::log(std::max(sum[peak - 1], 1e-30f));
        const double b = std::log(std::max(sum[peak], 1e-30f));
        const double c = std::log(std::max(sum[peak + 1], 1e-30f));
        const double denominator = a - 2 * b + c;
        if (denominator < 0) {
            offset = std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5);
        }
    }
    const bool present = pair[best] > median * PresentRatio;
    if (present || !lastPresent || pinnedHz) {
        lastHz = (double(peak) + offset + lowBin) * hzPerBin;
    }
    lastPresent = present;
    if (pointHandler) {
        pointHandler({centres[index], lastHz, present});
    }
}
