// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyingLayout.h"

#include "KeptPerTiming.h"

#include <algorithm>
#include <cmath>

namespace {

// The exact starts of the dit-long windows that tile a key-down element of length slots from
// from: as many as whole dits fit, the first at its start and the last at its end.
void AddExactWindows(double from, double length, int perDit, std::vector<double>& windows)
{
    const int count = std::max(1, int(std::lround(length / perDit)));
    for (int i = 0; i < count; ++i) {
        windows.push_back(from +
                          (count == 1 ? 0.0 : double(i) * (length - perDit) / double(count - 1)));
    }
}

// The same windows, each rounded to the grid on its own so that no rounding adds up along a
// group.
void AddWindows(double from, double length, int perDit, std::vector<int>& windows)
{
    std::vector<double> exact;
    AddExactWindows(from, length, perDit, exact);
    for (const double at : exact) {
        windows.push_back(int(std::lround(at)));
    }
}

// The dit-long windows wholly inside the key-up stretch [from, to), at least one.
void AddGapWindows(double from, double to, int perDit, std::vector<int>& windows)
{
    const int count = std::max(1, int(std::floor((to - from) / perDit + 1e-9)));
    for (int i = 0; i < count; ++i) {
        windows.push_back(int(std::lround(from + i * perDit)));
    }
}

Layout MakeLayout(const KeyingTiming& timing)
{
    Layout layout;
    const int perDit = layout.perDit;
    const double dah = timing.dahUnits * perDit;
    for (int d = 0; d < 10; ++d) {
        DigitShape& shape = layout.digits[std::size_t(d)];
        std::vector<double> exact;
        double at = 0;
        for (const char element : MorsePattern(char('0' + d))) {
            if (at > 0) {
                at += perDit;
            }
            const double length = element == '-' ? dah : perDit;
            shape.elements.emplace_back(at, length);
            AddExactWindows(at, length, perDit, exact);
            at += length;
        }
        shape.slots = at;
        for (int phase = 0; phase < PlacePhases; ++phase) {
            auto& windows = layout.digitWindows[std::size_t(d)][std::size_t(phase)];
            for (const double w : exact) {
                windows.push_back(int(std::lround(double(phase) / PlacePhases + w)));
            }
            auto& byElement = layout.elementWindows[std::size_t(d)][std::size_t(phase)];
            std::size_t first = 0;
            for (const auto& [start, length] : shape.elements) {
                std::vector<double> own;
                AddExactWindows(start, length, perDit, own);
                byElement.emplace_back(windows.begin() + std::ptrdiff_t(first),
                                       windows.begin() + std::ptrdiff_t(first + own.size()));
                first += own.size();
            }
        }
    }
    layout.letterGap = timing.letterGapUnits * perDit;
    layout.wordGap = timing.wordGapUnits * perDit;
    const double longest = layout.digits[0].slots;
    // In whole dits: how much audio a decision reads (and so when it is made) is the same on
    // any grid.
    auto wholeDits = [perDit](double slots) {
        return perDit * int(std::ceil(slots / perDit));
    };
    layout.offsets = wholeDits(3 * longest + 2 * layout.letterGap + layout.wordGap) + perDit;
    layout.span = layout.offsets + wholeDits(longest + layout.letterGap);
    return layout;
}

} // namespace

Place PlaceOf(double exact)
{
    Place place{int(std::floor(exact)), 0};
    place.phase = int(std::lround((exact - place.slot) * PlacePhases));
    if (place.phase == PlacePhases) {
        ++place.slot;
        place.phase = 0;
    }
    return place;
}

const Layout& LayoutOf(const KeyingTiming& timing)
{
    return KeptPerTiming<Layout>(timing, MakeLayout);
}

ValueKeying KeyingOf(const Layout& layout, int value, int nextRowDigit)
{
    ValueKeying keying;
    const int digits[3] = {value / 100, value / 10 % 10, value % 10};
    double at = 0;
    auto key = [&](int digit) {
        const DigitShape& shape = layout.digits[std::size_t(digit)];
        double previousEnd = -1;
        for (const auto& [start, length] : shape.elements) {
            if (previousEnd >= 0) {
                AddGapWindows(at + previousEnd, at + start, layout.perDit, keying.up);
            }
            AddWindows(at + start, length, layout.perDit, keying.down);
            previousEnd = start + length;
        }
        at += shape.slots;
    };
    for (int position = 0; position < 3; ++position) {
        if (position > 0) {
            AddGapWindows(at, at + layout.letterGap, layout.perDit, keying.up);
            at += layout.letterGap;
        }
        keying.digitStarts[std::size_t(position)] = int(std::lround(at));
        keying.exactDigitStarts[std::size_t(position)] = at;
        key(digits[position]);
        keying.digitEnds[std::size_t(position)] = int(std::lround(at));
    }
    keying.end = at;
    AddGapWindows(at, at + layout.wordGap, layout.perDit, keying.up);
    if (nextRowDigit >= 0) {
        at += layout.wordGap;
        key(nextRowDigit);
    }
    return keying;
}
