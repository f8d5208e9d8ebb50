// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A tone is present when its summed power is this many times the median bin's: noise
// alone reaches 3 in about one window in a thousand over the 700 bins searched, with
// thirteen rows summed; the beacon at −16 dB in 2500 Hz keyed at 20 wpm reaches 6.
constexpr float PresentRatio = 3.0f;
// Once following a tone, a peak elsewhere takes over only when this much stronger, so a
// neighbour that is briefly louder in a fade does not steal the decoder.
constexpr float SwitchRatio = 1.5f;
// How far a followed tone may move between rows and still be the same tone (Doppler
// drift is below 25 Hz/s; rows are an eighth of a second apart at most).
constexpr double FollowHz = 30;
// A followed tone missing from the spectra (a word gap or a fade at -13 dB leaves too
// little key down in the rows summed) is held this many rows, a second, before the track
// goes to whatever peak stands highest: a track gone astray for a moment loses the digits
// keyed then. Measured at -13 dB, 10 wpm: 2 points more frames at one tone.
constexpr int HoldRows = 8;
// Rows over which a bin is watched for steady power (five seconds): the beacon has word
// gaps and pauses between frames in any such stretch, a carrier none.
constexpr std::size_t SteadyRows = 40;
// A bin whose quietest row keeps this share of its mean power is steady.
constexpr float SteadyShare = 0.4f;
// Steady power this many times the median bin's is a carrier, whose bins (and two on each
// side, where its window's leakage lies) take no part in the search.
constexpr float CarrierRatio = 4.0f;
constexpr std::size_t CarrierReachBins = 2;

} // namespace

ToneTracker::ToneTracker(int firstBin, double binHz, int rowsEachSide)
    : lowBin(firstBin), hzPerBin(binHz), side(rowsEachSide)
{
}

void ToneTracker::pushRow(std::span<const float> powers, double centreSample)
{
    rows.emplace_back(powers.begin(), powers.end());
    longRows.emplace_back(powers.begin(), powers.end());
    if (longRows.size() > SteadyRows) {
        longRows.pop_front();
    }
    findSteadyBins();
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

void ToneTracker::findSteadyBins()
{
    const std::size_t bins = longRows.back().size();
    steady.assign(bins, false);
    auto markSteady = [&](std::size_t b) {
        for (std::size_t k = b > CarrierReachBins ? b - CarrierReachBins : 0;
             k <= std::min(bins - 1, b + CarrierReachBins); ++k) {
            steady[k] = true;
        }
    };
    for (const double hz : knownSteadyHz) {
        const long b = std::lround(hz / hzPerBin) - lowBin;
        if (b >= 0 && b < long(bins)) {
            markSteady(std::size_t(b));
        }
    }
    if (longRows.size() < SteadyRows) {
        steadyPeaksHz.clear();
        return;
    }
    std::vector<float> mean(bins, 0.0f);
    std::vector<float> lowest(bins, std::numeric_limits<float>::max());
    for (const std::vector<float>& row : longRows) {
        for (std::size_t b = 0; b < bins; ++b) {
            mean[b] += row[b] / float(longRows.size());
            lowest[b] = std::min(lowest[b], row[b]);
        }
    }
    std::vector<float> sorted = mean;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(bins / 2), sorted.end());
    const float median = sorted[bins / 2];
    steadyPeaksHz.clear();
    for (std::size_t b = 0; b < bins; ++b) {
        if (mean[b] > CarrierRatio * median && lowest[b] > SteadyShare * mean[b]) {
            const double below = b > 0 ? double(mean[b - 1]) : 0.0;
            const double above = b + 1 < bins ? double(mean[b + 1]) : 0.0;
            const double centre = double(mean[b]);
            if (centre >= below && centre > above) {
                const double curvature = below - 2.0 * centre + above;
                const double offset = curvature < 0 ? 0.5 * (below - above) / curvature : 0.0;
                steadyPeaksHz.push_back((double(b) + std::clamp(offset, -0.5, 0.5) + lowBin) *
                                        hzPerBin);
            }
            markSteady(b);
        }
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
            const bool keyed = steady.empty() || !(steady[b] || steady[b + 1]);
            if (keyed && (pair[b] > pair[best] ||
                          !(steady.empty() || !(steady[best] || steady[best + 1])))) {
                best = b;
            }
        }
        return best;
    };
    std::size_t best;
    const bool following = absentRows <= HoldRows;
    if (pinnedHz) {
        best = bestIn(binOf(*pinnedHz - FollowHz), binOf(*pinnedHz + FollowHz));
    } else {
        best = bestIn(0, double(bins - 2));
        if (following) {
            const std::size_t near = bestIn(binOf(lastHz - FollowHz), binOf(lastHz + FollowHz));
            if (pair[near] > median * PresentRatio && pair[best] < pair[near] * SwitchRatio) {
                best = near;
            }
        }
    }
    // The peak's centre of power, over the bins above half its height: a drifting tone
    // smears into a flat top several bins wide, where a parabola through the highest three
    // bins lands anywhere on the top (4 Hz off at 20 Hz/s); the centre does not.
    const std::size_t peak = sum[best + 1] > sum[best] ? best + 1 : best;
    const float floor = median / 2; // a single bin's noise, about half of a pair's
    const float half = floor + (sum[peak] - floor) / 2;
    std::size_t low = peak;
    while (low > 0 && sum[low - 1] > half && peak - low < 12) {
        --low;
    }
    std::size_t high = peak;
    while (high + 1 < bins && sum[high + 1] > half && high - peak < 12) {
        ++high;
    }
    double weight = 0;
    double moment = 0;
    for (std::size_t b = (low > 0 ? low - 1 : low); b <= std::min(bins - 1, high + 1); ++b) {
        const double w = std::max(0.0f, sum[b] - floor);
        weight += w;
        moment += w * double(b);
    }
    const double offset = weight > 0 ? moment / weight - double(peak) : 0.0;
    // Inside a frame the beacon's tone does not jump: while it is held, a peak elsewhere is a
    // new tone only when it stands out as clearly as a switch asks, not a noise peak of a
    // moment.
    const bool elsewhere =
        following && std::abs((double(best) + lowBin) * hzPerBin - lastHz) > FollowHz;
    const float needed = PresentRatio * (frameHeld && elsewhere && !pinnedHz ? SwitchRatio : 1.0f);
    const bool present = pair[best] > median * needed;
    absentRows = present ? 0 : absentRows + 1;
    if (present || absentRows > HoldRows || pinnedHz) {
        lastHz = (double(peak) + offset + lowBin) * hzPerBin;
    }
    lastPresent = present;
    if (pointHandler) {
        pointHandler({centres[index], lastHz, present});
    }
}
