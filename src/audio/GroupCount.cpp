// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupCount.h"

#include <algorithm>

namespace {

// How far a span may differ from the keying's own lengths: the dit learnt may be a few
// percent off, and a wandering keyer moves each group by a dit or two.
constexpr double SpanSlackUnits = 3;
constexpr double SpanSlackShare = 0.06;

int RowOfGroup(int group)
{
    return group / 4 + 1;
}

} // namespace

std::vector<double> GroupUnitsOfRow(int row, const KeyingTiming& timing)
{
    std::vector<double> lengths;
    const double rowUnits = DigitUnits(row, timing) + 2 * timing.letterGapUnits;
    // The other two digits hold from no dah (two fives) to ten (two zeros).
    for (int dahs = 0; dahs <= 10; ++dahs) {
        lengths.push_back(rowUnits + 8 + dahs * timing.dahUnits + (10 - dahs));
    }
    return lengths;
}

bool OnlyTheseGroupsFitBetween(int before, int after, double spanUnits, const KeyingTiming& timing)
{
    const double slack = SpanSlackUnits + SpanSlackShare * spanUnits;
    // The later group may be any group after the earlier one; the span then holds the
    // groups keyed between them, each with its word gap, and one more word gap.
    double shortest = timing.wordGapUnits;
    double longest = timing.wordGapUnits;
    bool afterFits = false;
    for (int next = before + 1; next <= 23; ++next) {
        const bool fits = spanUnits >= shortest - slack && spanUnits <= longest + slack;
        if (fits && next != after) {
            return false;
        }
        afterFits = afterFits || (fits && next == after);
        if (shortest - slack > spanUnits) {
            break;
        }
        const std::vector<double> lengths = GroupUnitsOfRow(RowOfGroup(next), timing);
        const auto [least, most] = std::minmax_element(lengths.begin(), lengths.end());
        shortest += *least + timing.wordGapUnits;
        longest += *most + timing.wordGapUnits;
    }
    return afterFits;
}

bool RowsShowANumberingAGroupOff(const std::array<double, 24>& rowMargins, double marginNats)
{
    double atRowStarts = 0;
    double atRowEnds = 0;
    for (int row = 0; row < 6; ++row) {
        atRowStarts += rowMargins[std::size_t(row * 4)];
        atRowEnds += rowMargins[std::size_t(row * 4 + 3)];
    }
    return atRowStarts <= -marginNats || atRowEnds <= -marginNats;
}
