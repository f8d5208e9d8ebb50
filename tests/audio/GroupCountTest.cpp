// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the time between two groups tells how many were keyed between them.

#include "audio/GroupCount.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupCount, TellsTheGroupsBetweenOnlyWhereNoOtherCountFits)
{
    // In the textbook's timing a group of row 4 with its word gap takes 42-62 dits, one of
    // row 5 40-60; the span also holds the word gap before the later group.
    const struct Case {
        const char* name;
        int before;
        int after;
        double spanUnits;
        bool told;
    } cases[] = {
        {"the next group, a word gap after", 13, 14, 7, true},
        {"one group of row 4 between", 13, 15, 7 + 52, true},
        {"two groups between", 13, 16, 7 + 2 * 52, true},
        // Five groups of rows 4 and 5 take 7 + 210-310 dits, six 7 + 250-370.
        {"five groups between, where six fit as well", 13, 19, 7 + 260, false},
        {"a time that fits no count of groups", 13, 15, 7 + 73, false},
        {"a time that fits one group fewer", 13, 16, 7 + 45, false},
        {"the last group, with no later group to be instead", 19, 23, 7 + 3 * 50, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlyTheseGroupsFitBetween(c.before, c.after, c.spanUnits, KeyingTiming{}), c.told)
            << c.name;
    }
}

} // namespace
