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

TEST(GroupCount, TellsANumberingAGroupOffByTheRowsAtTheChanges)
{
    // Row margins in nats as the decoder weighs them: ~130 where a group shows its row,
    // ~-230 where a group of the row before or after is asked as this row, 0 where the row
    // was not heard.
    auto margins = [](std::initializer_list<std::pair<int, double>> set) {
        std::array<double, 24> m{};
        m.fill(130);
        for (const auto& [group, margin] : set) {
            m[std::size_t(group)] = margin;
        }
        return m;
    };
    std::array<double, 24> nothingHeard{};
    const struct Case {
        const char* name;
        std::array<double, 24> rowMargins;
        bool off;
    } cases[] = {
        {"every row shown where it is asked", margins({}), false},
        {"nothing heard", nothingHeard, false},
        {"a group early: rows 2, 5 and 6 contradict their first groups, rows 3 and 4 read "
         "by a misplaced group",
         margins({{0, 0}, {4, -222}, {8, 214}, {12, 128}, {16, -247}, {20, -242}}), true},
        {"a group late: the last groups of the rows contradict",
         margins({{3, -230}, {7, -200}, {11, -250}}), true},
        {"one group placed a few dits off reads another row", margins({{8, -214}}), false},
        {"a weak contradiction the only row heard at the starts",
         margins({{0, 0}, {4, -5}, {8, 0}, {12, 0}, {16, 0}, {20, 0}}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowsShowANumberingAGroupOff(c.rowMargins, 7), c.off) << c.name;
    }
}

} // namespace
