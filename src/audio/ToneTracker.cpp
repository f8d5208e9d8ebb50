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
// Keyed tones reported besides the one followed stand this much over the noise (noise
// peaks reach the present ratio every few seconds somewhere in the band; the beacon at 0 dB
// in 2500 Hz stands some 30 times over it) and this far from a stronger one (a tone's own
// window and keying spread it over 20 Hz).
constexpr float PeakRatio = 6.0f;
constexpr double PeaksApartHz = 40;
constexpr std::size_t MaxPeaks = 4;
// A strong tone's keying and window spread it tens of hertz each side, some 20-30 dB down:
// a peak there under a tenth of the strongest within this reach is part of that tone.
constexpr double SpreadReachHz = 150;
constexpr float SpreadShare = 0.1f;
// Nor is a peak 20 dB under the strongest in the band worth a decoder of its own: in clean
// audio, where the median bin holds next to nothing, a tone's keying reaches far.
constexpr float BandShare = 0.01f;

} // namespace

ToneTracker::ToneTracker(int firstBin, double binHz, int rowsEachSide)
    : lowBin(firstBin), hzPerBin(binHz), side(rowsEachSide)
{
}

void ToneTracker::anchorTo(double toneHz)
{
    anchored = true;
    pinnedHz.reset();
    lastHz = toneHz;
    absentRows = 0;
}

void ToneTracker::findKeyedPeaks(const std::vector<float>& pair, float median)
{
    peaksHz.clear();
    std::vector<std::size_t> candidates;
    for (std::size_t b = 1; b + 2 < pair.size(); ++b) {
        const bool keyed = steady.empty() || !(steady[b] || steady[b + 1]);
        if (keyed && pair[b] > PeakRatio * median && pair[b] >= pair[b - 1] &&
            pair[b] > pair[b + 1]) {
            candidates.push_back(b);
        }
    }
    const auto reach = std::size_t(SpreadReachHz / hzPerBin);
    const float strongest = *std::max_element(pair.begin(), pair.end());
    std::erase_if(candidates, [&](std::size_t b) {
        if (pair[b] < BandShare * strongest) {
            return true;
        }
        const auto from = pair.begin() + std::ptrdiff_t(b > reach ? b - reach : 0);
        const auto to = pair.begin() + std::ptrdiff_t(std::min(pair.size() - 1, b + reach + 1));
        return pair[b] < SpreadShare * *std::max_element(from, to);
    });
    std::sort(candidates.begin(), candidates.end(),
              [&pair](std::size_t a, std::size_t b) { return pair[a] > pair[b]; });
    for (const std::size_t b : candidates) {
        const double hz = (double(b) + 1.0 + lowBin) * hzPerBin - hzPerBin / 2;
        const bool apart = std::all_of(peaksHz.begin(), peaksHz.end(), [&](double other) {
            return std::abs(other - hz) >= PeaksApartHz;
        });
        if (apart) {
            peaksHz.push_back(hz);
        }
        if (peaksHz.size() == MaxPeaks) {
            break;
        }
    }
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
    if (!anchored && !pinnedHz) {
        findKeyedPeaks(pair, median);
    }
    const bool following = absentRows <= HoldRows || anchored;
    if (pinnedHz) {
        best = bestIn(binOf(*pinnedHz - FollowHz), binOf(*pinnedHz + FollowHz));
    } else {
        best = bestIn(0, double(bins - 2));
        if (anchored) {
            best = bestIn(binOf(lastHz - FollowHz), binOf(lastHz + FollowHz));
            // The highest bin near the tone on the flank of a stronger tone beside it: the
            // track stays where it was rather than walk over to that tone.
            const bool onFlank = (best > 0 && pair[best - 1] > pair[best]) ||
                                 (best + 2 < bins && pair[best + 1] > pair[best]);
            if (onFlank) {
                best = std::size_t(std::clamp(binOf(lastHz) - 0.5, 0.0, double(bins - 2)));
            }
        } else if (following) {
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
    // An anchored track moves only with a tone clearly there: noise peaks near it, taken
    // one after the other, walked a track started in noise hundreds of hertz, onto another
    // chain's tone.
    const bool moves = anchored ? pair[best] > median * PresentRatio * SwitchRatio
                                : present || absentRows > HoldRows;
    if (moves || pinnedHz) {
        lastHz = (double(peak) + offset + lowBin) * hzPerBin;
    }
    lastPresent = present;
    if (pointHandler) {
        pointHandler({centres[index], lastHz, present});
    }
}
