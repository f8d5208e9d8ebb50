// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeardFrame.h"

#include <algorithm>

bool HeardFrame::isComplete() const
{
    return std::all_of(digits.begin(), digits.end(),
                       [](signed char d) { return d >= 0 && d <= 9; });
}
