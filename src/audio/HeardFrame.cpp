// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeardFrame.h"

#include <algorithm>

bool HeardFrame::isComplete() const
{
    // True only when all 72 digits are 0–9; one -1 makes it false.
    return std::all_of(digits.begin(), digits.end(),
                       [](signed char d) { return d >= 0 && d <= 9; });
}

bool HeardFrame::anyValueKnown() const
{
    for (std::size_t group = 0; group < 24; ++group) {
        // Indices group*3+1 and +2 are a three-digit group's last two digits, so 24 groups cover
        // all 72.
        if (partialDigits[group * 3 + 1] >= 0 && partialDigits[group * 3 + 2] >= 0) {
            return true;
        }
    }
    return false;
}
