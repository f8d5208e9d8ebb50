// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's budget of doubt: which digits a frame keeps.

#include "audio/FrameDoubt.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(FrameDoubt, LeavesOutTheLeastSureDigitsOfAFrameInDoubt)
{
    const struct Case {
        const char* name;
        std::vector<std::pair<int, double>> doubts; // (digit, its chance of being wrong)
        std::vector<std::pair<int, double>> snrs;   // (group, strength), 20 elsewhere
        std::vector<int> leftOut;
    } cases[] = {
        {"a steady frame within the budget keeps every digit", {{1, 4e-4}, {40, 5e-4}}, {}, {}},
        {"over the budget, the least sure digit goes first",
         {{1, 4e-4}, {40, 5e-4}, {70, 3e-4}},
         {},
         {40}},
        {"as many go as it takes", {{1, 6e-4}, {2, 6e-4}, {70, 6e-4}}, {}, {1, 2}},
        {"a mild dip, a fifth under the frame's strength, keeps its digits",
         {{40, 6e-4}},
         {{13, 16}},
         {}},
        {"a group in a fade doubts by the square of the strength lost",
         {{40, 4e-4}, {41, 1e-6}},
         {{13, 20.0 / 3}},
         {40}},
        // Measured: digits of groups at a third of the frame's strength were wrong some ten
        // times as often as their margins said; counted only three times over, this one
        // would stay.
        {"a third of the strength counts nine times over, not three",
         {{40, 2e-4}},
         {{13, 20.0 / 3}},
         {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<signed char, 72> digits{};
        digits.fill(5);
        std::array<double, 72> doubts{};
        for (const auto& [digit, doubt] : c.doubts) {
            doubts[std::size_t(digit)] = doubt;
        }
        std::vector<double> snrs(24, 20.0);
        for (const auto& [group, snr] : c.snrs) {
            snrs[std::size_t(group)] = snr;
        }
        KeepSureDigits(digits, doubts, snrs, 1e-3);
        std::vector<int> leftOut;
        for (int d = 0; d < 72; ++d) {
            if (digits[std::size_t(d)] < 0) {
                leftOut.push_back(d);
            }
        }
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

} // namespace
