// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// Stand-in until the decoder's branch is merged.
struct HeardFrame {
    double startSeconds = 0;
    double endSeconds = 0;
    double toneHz = 0;
    double wordsPerMinute = 0;
    double snrDb2500 = 0;
    std::array<signed char, 72> digits{};
    bool isComplete() const
    {
        for (const signed char digit : digits) {
            if (digit < 0) {
                return false;
            }
        }
        return true;
    }
};
