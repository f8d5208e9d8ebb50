// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSync.h"

#include "KeptPerTiming.h"
#include "MorseCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

// The pattern is laid out in quarter dits, so a keyer's gaps off the textbook's fall within
// an eighth of a dit of their windows; each window is a dit long.
constexpr int QuartersPerDit = 4;

struct SyncPattern {
    std::vector<int> on;                    // the key-down windows, in quarter dits from the start
    std::vector<int> off;                   // the key-up windows
    std::vector<std::vector<int>> wordGaps; // each word gap's windows (indices into off)
    std::vector<std::vector<int>> letterGaps; // each letter gap's windows (indices into off)
    std::vector<int> greetingDits;            // the dits of "HI HI" (indices into on)
    std::vector<int> greetingGaps;            // the one-dit gaps inside its letters (into off)
    double spanQuarters = 0;                  // to the end of the first row digit
    double toFirstGroupQuarters = 0;          // to the first group's first element
};

// Each window rounded to the grid from its exact place, so that no rounding adds up.
SyncPattern MakePattern(const KeyingTiming& timing)
{
    SyncPattern made;
    const std::string_view text = "HI HI 1";
    double at = 0;
    auto addOff = [&made](double where) {
        made.off.push_back(int(std::lround(where)));
        return int(made.off.size()) - 1;
    };
    auto gapWindows = [&](double from, double length) {
        std::vector<int> windows;
        const int count = std::max(1, int(std::floor(length / QuartersPerDit + 1e-9)));
        for (int i = 0; i < count; ++i) {
            windows.push_back(addOff(from + i * QuartersPerDit));
        }
        return windows;
    };
    for (std::size_t c = 0; c < text.size(); ++c) {
        if (text[c] == ' ') {
            continue;
        }
        if (c > 0) {
            const bool word = text[c - 1] == ' ';
            const double gap =
                (word ? timing.wordGapUnits : timing.letterGapUnits) * QuartersPerDit;
            (word ? made.wordGaps : made.letterGaps).push_back(gapWindows(at, gap));
            at += gap;
        }
        const bool greeting = text[c] != '1';
        if (!greeting) {
            made.toFirstGroupQuarters = at;
        }
        const std::string_view pattern = MorsePattern(text[c]);
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            if (e > 0) {
                const int gap = addOff(at);
                if (greeting) {
                    made.greetingGaps.push_back(gap);
                }
                at += QuartersPerDit;
            }
            const double length =
                pattern[e] == '-' ? timing.dahUnits * QuartersPerDit : double(QuartersPerDit);
            const int count = std::max(1, int(std::lround(length / QuartersPerDit)));
            for (int i = 0; i < count; ++i) {
                if (greeting) {
                    made.greetingDits.push_back(int(made.on.size()));
                }
                made.on.push_back(
                    int(std::lround(at + (count == 1 ? 0.0
                                                     : double(i) * (length - QuartersPerDit) /
                                                           double(count - 1)))));
            }
            at += length;
        }
    }
    made.spanQuarters = at;
    return made;
}

const SyncPattern& Pattern(const KeyingTiming& timing)
{
    return KeptPerTiming<SyncPattern>(timing, MakePattern);
}

} // namespace

double SyncSpanUnits(const KeyingTiming& timing)
{
    return Pattern(timing).spanQuarters / QuartersPerDit;
}

double SyncToFirstGroupUnits(const KeyingTiming& timing)
{
    return Pattern(timing).toFirstGroupQuarters / QuartersPerDit;
}

namespace {

// Where a window so many quarter dits after a start begins, in samples from it.
std::int64_t QuarterOffset(int quarters, double quarterSamples)
{
    return std::int64_t(std::lround(double(quarters) * quarterSamples));
}

// The energy of the dit-long window that begins so many quarter dits after a start.
class QuarterEnergies {
public:
    QuarterEnergies(const KeyingEvidence& from, std::int64_t start, double unitSamples)
        : evidence(from), startSample(start), window(std::max(1, int(std::lround(unitSamples)))),
          quarter(unitSamples / QuartersPerDit)
    {
    }
    double operator()(int quarters) const
    {
        return evidence.normalisedEnergy(startSample + QuarterOffset(quarters, quarter), window);
    }

private:
    const KeyingEvidence& evidence;
    std::int64_t startSample;
    int window;
    double quarter;
};

// The energies of the windows up to lastQuarter quarter dits from every start of a search
// at one dit length: each sample's window worked out once for all the starts and timings
// that read it (a window is read from some twenty starts, and the search over a keyer's
// timings tries some three hundred at a start).
class StartEnergies {
public:
    StartEnergies(const KeyingEvidence& evidence, std::int64_t from, std::int64_t to,
                  double unitSamples, int lastQuarter)
        : first(from), offsets(std::size_t(lastQuarter) + 1)
    {
        const double quarter = unitSamples / QuartersPerDit;
        for (int q = 0; q <= lastQuarter; ++q) {
            offsets[std::size_t(q)] = QuarterOffset(q, quarter);
        }
        const int window = std::max(1, int(std::lround(unitSamples)));
        energies.resize(std::size_t(to - from + offsets.back() + 1));
        for (std::size_t k = 0; k < energies.size(); ++k) {
            energies[k] = evidence.normalisedEnergy(from + std::int64_t(k), window);
        }
    }
    // The energies from one start, as QuarterEnergies gives them.
    auto at(std::int64_t start) const
    {
        return [this, start](int quarters) {
            return energies[std::size_t(start - first + offsets[std::size_t(quarters)])];
        };
    }

private:
    std::int64_t first;
    std::vector<std::int64_t> offsets;
    std::vector<double> energies;
};

int LastWindow(const SyncPattern& pattern)
{
    int last = 0;
    for (const std::vector<int>* windows : {&pattern.on, &pattern.off}) {
        for (const int q : *windows) {
            last = std::max(last, q);
        }
    }
    return last;
}

template <typename EnergyAt>
SyncMatch ScorePattern(const SyncPattern& pattern, EnergyAt&& energyAt, std::int64_t startSample,
                       double unitSamples, const KeyingTiming& timing)
{
    std::array<double, 96> onEnergies{};
    std::array<double, 96> offEnergies{};
    double on = 0;
    double off = 0;
    for (std::size_t k = 0; k < pattern.on.size(); ++k) {
        onEnergies[k] = energyAt(pattern.on[k]);
        on += onEnergies[k];
    }
    for (std::size_t k = 0; k < pattern.off.size(); ++k) {
        offEnergies[k] = energyAt(pattern.off[k]);
        off += offEnergies[k];
    }
    const double onCount = double(pattern.on.size());
    const double offCount = double(pattern.off.size());
    on /= onCount;
    off /= offCount;
    SyncMatch match;
    match.startSample = startSample;
    match.unitSamples = unitSamples;
    match.timing = timing;
    match.score = (on - off) / std::sqrt(1.0 / onCount + 1.0 / offCount);
    match.snr = std::max(0.0, on - off);
    // Noise gives the 30 key-up dits a mean of 1 within about 0.2.
    match.gapsQuiet = off - 1 < 0.25 * (on - 1);
    if (match.gapsQuiet) {
        auto gapMean = [&offEnergies](const std::vector<int>& windows) {
            double sum = 0;
            for (const int w : windows) {
                sum += offEnergies[std::size_t(w)];
            }
            return sum / double(windows.size());
        };
        // Each word gap alone (7 dits): a match on digits, a digit off, has key down there.
        for (const std::vector<int>& gap : pattern.wordGaps) {
            match.gapsQuiet = match.gapsQuiet && gapMean(gap) - 1 < 0.4 * (on - 1);
        }
        // Each letter gap alone (3 dits), and the dits of "HI HI" one by one: digits keyed
        // a few dits off can fill the pattern's word gaps and most of its key-down dits, but
        // not all of them while leaving the letter gaps quiet. One dit in twelve may look
        // like key up (at −10 dB, 20 wpm, about one in fifty does).
        for (const std::vector<int>& gap : pattern.letterGaps) {
            match.gapsQuiet = match.gapsQuiet && gapMean(gap) - 1 < 0.5 * (on - 1);
        }
        int weakDits = 0;
        for (const int dit : pattern.greetingDits) {
            weakDits += onEnergies[std::size_t(dit)] - 1 < 0.25 * (on - 1) ? 1 : 0;
        }
        // The one-dit gaps inside "H" and "I" together: digits that fill the dits of "HI HI"
        // put key down in some of them.
        match.gapsQuiet =
            match.gapsQuiet && weakDits <= 1 && gapMean(pattern.greetingGaps) - 1 < 0.4 * (on - 1);
    }
    return match;
}

} // namespace

SyncMatch ScoreSync(const KeyingEvidence& evidence, std::int64_t startSample, double unitSamples,
                    const KeyingTiming& timing)
{
    return ScorePattern(Pattern(timing), QuarterEnergies(evidence, startSample, unitSamples),
                        startSample, unitSamples, timing);
}

namespace {

// A keyer's gaps are learnt from "HI HI" itself: letter gaps of 2 to 5 dits and word gaps of
// 5 to 12, half a dit apart, so a window is at most a quarter dit off its element; the
// refinement then finds them to an eighth of a dit, and the dah from the first row digit.
constexpr double MinLetterGap = 2;
constexpr double MaxLetterGap = 5;
constexpr double MinWordGap = 5;
constexpr double MaxWordGap = 12;
constexpr double GapStep = 0.5;
constexpr double MinDah = 2.5;
constexpr double MaxDah = 3.5;
// An "H" (four dits a dit apart, the one part of the pattern no gap moves) stands this many
// noise deviations out before the timings are tried there: the beacon's at -13 dB stands
// out several times as far, noise alone seldom this far (in noise with other stations'
// Morse, 3 cost half as much again).
constexpr double GreetingLetterScore = 5;

// The search's grid of timings (letter gap, word gap and dah, as BestTimingAt walks it), each
// laid out once.
constexpr std::array<double, 3> GridDahs{MinDah + 0.1, 3.0, MaxDah - 0.1};

const SyncPattern& GridPattern(int letterStep, int wordStep, std::size_t dah)
{
    constexpr int letterSteps = int((MaxLetterGap - MinLetterGap) / GapStep) + 1;
    constexpr int wordSteps = int((MaxWordGap - MinWordGap) / GapStep) + 1;
    thread_local std::vector<SyncPattern> grid;
    if (grid.empty()) {
        for (int l = 0; l < letterSteps; ++l) {
            for (int w = 0; w < wordSteps; ++w) {
                for (const double d : GridDahs) {
                    grid.push_back(
                        MakePattern({d, MinLetterGap + l * GapStep, MinWordGap + w * GapStep}));
                }
            }
        }
    }
    return grid[(std::size_t(letterStep) * wordSteps + std::size_t(wordStep)) * GridDahs.size() +
                dah];
}

// The last window any timing of the grid reads, in quarter dits from the start.
int GridLastWindow()
{
    thread_local int last = 0;
    if (last == 0) {
        for (int l = 0; l <= int((MaxLetterGap - MinLetterGap) / GapStep); ++l) {
            for (int w = 0; w <= int((MaxWordGap - MinWordGap) / GapStep); ++w) {
                for (std::size_t d = 0; d < GridDahs.size(); ++d) {
                    last = std::max(last, LastWindow(GridPattern(l, w, d)));
                }
            }
        }
    }
    return last;
}

// The best match at a start over the keyer's timings, when an "H" begins there.
template <typename EnergyAt>
SyncMatch BestTimingAt(EnergyAt&& quarterEnergy, std::int64_t startSample, double unitSamples)
{
    // Every place read here is a whole number of half dits from the start.
    auto energyAt = [&](double units) {
        return quarterEnergy(int(units * QuartersPerDit));
    };
    SyncMatch best;
    best.score = -1e300;
    const double dits = (energyAt(0) + energyAt(2) + energyAt(4) + energyAt(6)) / 4;
    const double gaps = (energyAt(1) + energyAt(3) + energyAt(5)) / 3;
    if ((dits - gaps) / std::sqrt(1.0 / 4 + 1.0 / 3) < GreetingLetterScore) {
        return best;
    }
    int letterStep = -1;
    for (double letterGap = MinLetterGap; letterGap <= MaxLetterGap; letterGap += GapStep) {
        ++letterStep;
        // The "I" after it: both its dits show key down.
        const double i0 = energyAt(7 + letterGap) - 1;
        const double i1 = energyAt(9 + letterGap) - 1;
        if (std::min(i0, i1) < 0.25 * (dits - 1)) {
            continue;
        }
        int wordStep = -1;
        for (double wordGap = MinWordGap; wordGap <= MaxWordGap; wordGap += GapStep) {
            ++wordStep;
            // The second "H": each of its dits shows key down.
            const double second = 10 + letterGap + wordGap;
            if (std::min({energyAt(second), energyAt(second + 2), energyAt(second + 4),
                          energyAt(second + 6)}) -
                    1 <
                0.25 * (dits - 1)) {
                continue;
            }
            // The first row digit's four dahs: a dah a third of a dit off puts the last one
            // more than a dit away.
            for (std::size_t dah = 0; dah < GridDahs.size(); ++dah) {
                const SyncMatch match =
                    ScorePattern(GridPattern(letterStep, wordStep, dah), quarterEnergy, startSample,
                                 unitSamples, {GridDahs[dah], letterGap, wordGap});
                if (match.gapsQuiet && match.score > best.score) {
                    best = match;
                }
            }
        }
    }
    return best;
}

} // namespace

SyncMatch FindSync(const KeyingEvidence& evidence, std::int64_t from, std::int64_t to,
                   std::span<const double> unitSamples, const KeyingTiming& timing,
                   bool learnTiming)
{
    // The best match at each dit length; the few best of those, at lengths well apart, are
    // refined before one is chosen: on the coarse quarter-dit grid, keying twice as fast
    // matched with dits twice as long can score as high as the true match.
    std::vector<SyncMatch> bestPerUnit;
    const SyncPattern* known = learnTiming ? nullptr : &Pattern(timing);
    for (const double unit : unitSamples) {
        SyncMatch best;
        best.score = -1e300;
        const std::int64_t step = std::max<std::int64_t>(1, std::int64_t(unit / 4));
        const StartEnergies energies(evidence, from, to, unit,
                                     learnTiming ? GridLastWindow() : LastWindow(*known));
        for (std::int64_t start = from; start <= to; start += step) {
            const SyncMatch match =
                learnTiming ? BestTimingAt(energies.at(start), start, unit)
                            : ScorePattern(*known, energies.at(start), start, unit, timing);
            if (match.gapsQuiet && match.score > best.score) {
                best = match;
            }
        }
        if (best.gapsQuiet) {
            bestPerUnit.push_back(best);
        }
    }
    std::sort(bestPerUnit.begin(), bestPerUnit.end(),
              [](const SyncMatch& a, const SyncMatch& b) { return a.score > b.score; });
    // In a keyer's timings the dit trades off against the gaps: a match a few percent off the
    // dit with other gaps can score nearly as high, so more lengths are refined, closer.
    const std::size_t tries = learnTiming ? 5 : 3;
    const double apartLog = learnTiming ? 0.02 : 0.1;
    std::vector<SyncMatch> refined;
    for (const SyncMatch& match : bestPerUnit) {
        if (refined.size() == tries) {
            break;
        }
        const bool apart = std::all_of(refined.begin(), refined.end(), [&](const SyncMatch& r) {
            return std::abs(std::log(match.unitSamples / r.unitSamples)) > apartLog;
        });
        if (apart) {
            refined.push_back(learnTiming ? RefineTiming(evidence, match, from)
                                          : RefineSync(evidence, match, from));
        }
    }
    SyncMatch best;
    best.score = -1e300;
    for (const SyncMatch& match : refined) {
        if (match.score > best.score) {
            best = match;
        }
    }
    return best;
}

SyncMatch RefineSync(const KeyingEvidence& evidence, const SyncMatch& rough, std::int64_t earliest)
{
    SyncMatch best = rough;
    const SyncPattern& pattern = Pattern(rough.timing);
    const auto reach = std::int64_t(std::ceil(rough.unitSamples));
    for (int k = -12; k <= 12; ++k) {
        const double unit = rough.unitSamples * (1 + 0.0025 * k);
        for (std::int64_t start = std::max(earliest, rough.startSample - reach);
             start <= rough.startSample + reach; ++start) {
            const SyncMatch match = ScorePattern(pattern, QuarterEnergies(evidence, start, unit),
                                                 start, unit, rough.timing);
            if (match.gapsQuiet && match.score > best.score) {
                best = match;
            }
        }
    }
    return best;
}

SyncMatch RefineTiming(const KeyingEvidence& evidence, const SyncMatch& rough,
                       std::int64_t earliest, bool timingKnown)
{
    const SyncMatch given = RefineSync(evidence, rough, earliest);
    if (timingKnown) {
        return given;
    }
    SyncMatch best = given;
    for (double dah = MinDah; dah <= MaxDah + 1e-9; dah += 0.125) {
        SyncMatch other = best;
        other.timing.dahUnits = dah;
        other.score = -1e300;
        other = RefineSync(evidence, other, earliest);
        if (other.gapsQuiet && other.score > best.score) {
            best = other;
        }
    }
    const KeyingTiming around = best.timing;
    for (int l = -2; l <= 2; ++l) {
        for (int w = -2; w <= 2; ++w) {
            if (l == 0 && w == 0) {
                continue;
            }
            SyncMatch other = best;
            other.timing = {
                around.dahUnits,
                std::clamp(around.letterGapUnits + 0.125 * l, MinLetterGap, MaxLetterGap),
                std::clamp(around.wordGapUnits + 0.25 * w, MinWordGap, MaxWordGap)};
            other.score = -1e300;
            other = RefineSync(evidence, other, earliest);
            if (other.gapsQuiet && other.score > best.score) {
                best = other;
            }
        }
    }
    // The dah to a fortieth of a dit, near the one found.
    const SyncMatch found = best;
    for (int k = -4; k <= 4; ++k) {
        KeyingTiming tried = found.timing;
        tried.dahUnits = std::clamp(found.timing.dahUnits + 0.025 * k, MinDah, MaxDah);
        const SyncMatch match = ScoreSync(evidence, found.startSample, found.unitSamples, tried);
        if (match.gapsQuiet && match.score > best.score) {
            best = match;
        }
    }
    // In noise the best of so many timings scores a little higher by chance.
    return best.score - given.score >= TimingScoreGain ? best : given;
}
