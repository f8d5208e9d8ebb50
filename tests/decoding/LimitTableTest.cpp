// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/LimitTable.h"

#include <gtest/gtest.h>

namespace {

// Texts of a healthy frame, every channel within its range.
std::array<QString, ChannelCount> healthyTexts()
{
    // Every channel reads 0.5, which is also inside the calibration range 0.49 to 0.51. Channel 8
    // gets 12.0 because 0.5 lies below its low bound of 6.5.
    std::array<QString, ChannelCount> texts;
    for (int k = 0; k < ChannelCount; ++k) {
        texts[k] = u"0.5"_qs;
    }
    texts[8] = u"12.0"_qs;
    return texts;
}

struct Case {
    const char* name;
    int channel;
    const char16_t* text;
    LimitVerdict expected;
};

// The bounds are inclusive: 3000 and -2000 pass while 3009 and -2040 fail, and 6.5 passes while
// 6.4 fails. An empty text reads 0, which is out of range for channel 8 and in range for channel
// 1, whose range starts at 0.
constexpr Case cases[] = {
    {"solar array at zero", 0, u"0.0", LimitVerdict::InRange},
    {"solar array, raw 73", 0, u"2153.5", LimitVerdict::InRange},
    {"solar array at its top", 0, u"3000.0", LimitVerdict::InRange},
    {"solar array above", 0, u"3009.0", LimitVerdict::OutOfRange},
    {"charge current at its bottom", 7, u"-2000.0", LimitVerdict::InRange},
    {"charge current, raw -1", 7, u"-2040.0", LimitVerdict::OutOfRange},
    {"battery at 6.5", 8, u"6.5", LimitVerdict::InRange},
    {"battery at 6.4", 8, u"6.4", LimitVerdict::OutOfRange},
    {"empty box reads 0", 8, u"", LimitVerdict::OutOfRange},
    {"empty box reads 0, range from 0", 1, u"", LimitVerdict::InRange},
    {"temperature below", 11, u"-30.1", LimitVerdict::OutOfRange},
    {"RF power 2304 at top", 22, u"100.0", LimitVerdict::InRange},
};

} // namespace

TEST(LimitTable, JudgesEachChannelByItsInclusiveRange)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto texts = healthyTexts();
        texts[c.channel] = QString::fromUtf16(c.text);
        const auto verdicts = JudgeShownValues(texts);
        EXPECT_EQ(verdicts[c.channel], c.expected);
        // The calibration channel stays InRange, so changing one other channel never marks the
        // whole frame.
        EXPECT_EQ(verdicts[23], LimitVerdict::InRange);
    }
}

TEST(LimitTable, ACalibrationReadingOutOfRangeMarksTheWholeFrame)
{
    // 0.4 and 0.6 fall outside 0.49 to 0.51, and the empty text reads 0, so all three mark all 24
    // channels OutOfRange.
    for (const char16_t* calibration : {u"0.4", u"0.6", u""}) {
        auto texts = healthyTexts();
        texts[23] = QString::fromUtf16(calibration);
        for (LimitVerdict verdict : JudgeShownValues(texts)) {
            EXPECT_EQ(verdict, LimitVerdict::OutOfRange);
        }
    }
    for (LimitVerdict verdict : JudgeShownValues(healthyTexts())) {
        EXPECT_EQ(verdict, LimitVerdict::InRange);
    }
}

TEST(LimitTable, UnknownValuesAreNotJudged)
{
    std::bitset<ChannelCount> unknown;
    // Channel 5 and the calibration channel 23 are marked not heard.
    unknown.set(5).set(23);
    auto texts = healthyTexts();
    texts[5] = QString(); // an unknown value's box is empty
    texts[23] = QString();
    // Channel 8 at 6.4 shows that channels heard are still judged beside the ones not heard.
    texts[8] = u"6.4"_qs;
    const auto verdicts = JudgeShownValues(texts, unknown);
    for (int k = 0; k < ChannelCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(verdicts[k], k == 5 || k == 23 ? LimitVerdict::NotJudged
                               : k == 8          ? LimitVerdict::OutOfRange
                                                 : LimitVerdict::InRange);
    }
    // A calibration heard out of its range marks every value heard.
    unknown.reset(23);
    texts[23] = u"0.4"_qs;
    // With a heard calibration of 0.4, no channel may read InRange, while the next check shows
    // channel 5, still not heard, stays NotJudged.
    for (const LimitVerdict verdict : JudgeShownValues(texts, unknown)) {
        EXPECT_NE(verdict, LimitVerdict::InRange);
    }
    EXPECT_EQ(JudgeShownValues(texts, unknown)[5], LimitVerdict::NotJudged);
}

// Every bound of every channel. Channel 0's top is the array's measuring range, 3000 mA:
// with the calibration 29.5 mA a step, a healthy array reads well above 300.
TEST(LimitTable, HoldsEveryLowAndHighBound)
{
    // The table's low and high bounds for channels 0 to 23 in order, checked one by one against
    // LimitTable().
    constexpr ChannelLimits expected[ChannelCount] = {
        {0, 3000}, {0, 2000},     {0, 2000},   {0, 2000}, {0, 2000}, {0, 8},
        {0, 1440}, {-2000, 2000}, {6.5, 16.4}, {0, 10},   {0, 15},   {-30, 50},
        {-30, 50}, {-30, 50},     {-30, 50},   {-30, 50}, {-30, 50}, {0, 1167},
        {-30, 50}, {0, 93},       {0, 10000},  {0, 1000}, {0, 100},  {0.49, 0.51},
    };
    for (int k = 0; k < ChannelCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(LimitTable()[k].Low, expected[k].Low);
        EXPECT_EQ(LimitTable()[k].High, expected[k].High);
    }
}
