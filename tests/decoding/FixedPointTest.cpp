// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FixedPoint.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Case {
    double value;
    int decimals;
    const char* expected;
};

constexpr Case cases[] = {
    {2153.5, 1, "2153.5"},
    {6.6, 1, "6.6"},
    {0.5, 1, "0.5"},
    {-2000, 1, "-2000.0"},
    {12.25, 1, "12.3"},
    {0.15, 1, "0.2"},
    {9.225, 2, "9.23"},
    {6.6, 2, "6.60"},
    {-2000, 2, "-2000.00"},
    {0, 1, "0.0"},
    {-0.0, 1, "0.0"},
    {-0.04, 1, "0.0"},
    {-0.05, 1, "-0.1"},
    {99.96, 1, "100.0"},
    {0.999, 2, "1.00"},
    {1e-20, 2, "0.00"},
    {123456789012.345, 2, "123456789012.35"},
    {1e20, 1, "100000000000000000000.0"},
    {0.0008, 2, "0.00"},
    {616.025641025641, 2, "616.03"},
    {-12.25, 1, "-12.3"},
    {2.675, 2, "2.68"},
    {1.005, 2, "1.01"},
    {7, 0, "7"},
};

} // namespace

TEST(FixedPoint, RoundsTheFifteenDigitTextHalfAwayFromZero)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(FixedPointText(c.value, c.decimals).toStdString(), c.expected);
        QByteArray appended("x");
        AppendFixedPoint(appended, c.value, c.decimals);
        EXPECT_EQ(appended.toStdString(), std::string("x") + c.expected);
    }
    EXPECT_EQ(ShownValueText(0.15), u"0.2"_qs);
}

TEST(FixedPoint, WritesADotUnderACommaLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    EXPECT_EQ(FixedPointText(2.5, 1), u"2.5"_qs);
    EXPECT_EQ(FixedPointText(9.225, 2), u"9.23"_qs);
    std::setlocale(LC_ALL, saved.c_str());
}
