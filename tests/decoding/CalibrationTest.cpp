// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/Calibration.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a channel number, a raw reading N and the engineering value that channel's
// equation should give for it.
struct Case {
    int channel;
    double raw;
    double expected;
};

// One row at least per equation, at readings whose results are easy to check by hand.
constexpr Case cases[] = {
    {0, 73, 2153.5},  {0, 0, 0},       {1, 0, 1970},    {1, 99, -10},    {2, 50, 970},
    {3, 10, 1770},    {4, 98, 10},     {5, 0, 8},       {5, 4, 7.3728},  {5, 50, 2},
    {5, 99, 0.0008},  {6, 95, 1440.2}, {7, 50, 0},      {7, 0, -2000},   {7, -1, -2040},
    {8, 0, 6.6},      {8, 59, 12.5},   {9, 22, 2.2},    {10, 1, 0.15},   {11, 0, 95.8},
    {12, 85, -30},    {13, 50, 21.8},  {14, 57, 11.44}, {15, 52, 18.84}, {16, 30, 51.4},
    {17, 30, 350.1},  {18, 40, 36.6},  {19, 50, 52},    {20, 39, 975},   {21, 10, 45},
    {22, 26, 27.716}, {23, 50, 0.5},
};

} // namespace

// Each row is compared within 1e-9, which leaves room only for floating rounding; the trace names
// the channel and N, so a failure points at its row.
TEST(Calibration, EveryChannelFollowsItsEquation)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << ", N = " << c.raw);
        EXPECT_NEAR(EngineeringValue(c.channel, c.raw), c.expected, 1e-9);
    }
}

// Channel 5's rows give 8 W at N = 0, 2 W at 50 and 0.0008 W at 99; every whole reading from 0 to
// 99 must stay within 0 to 8 W.
TEST(Calibration, RfPowerStaysWithinItsRangeForEveryReading)
{
    for (int n = 0; n <= 99; ++n) {
        const double watts = EngineeringValue(5, n);
        EXPECT_GE(watts, 0) << n;
        EXPECT_LE(watts, 8) << n;
    }
}
