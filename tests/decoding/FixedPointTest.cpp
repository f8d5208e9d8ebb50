// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FixedPoint.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Case {
    double value;
    int decimals;
    const char* expected;
};

// Halves of the 15-digit text round away from zero: 2.675 and 1.005 round up, and -0.05 becomes
// -0.1. Results that round to zero, such as -0.04 or -0.0, carry no minus sign.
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

// AppendFixedPoint must add to the "x" already there, not replace it, and give the same text as
// FixedPointText.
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
    // The old locale name is copied into a string before the switch, since the next setlocale call
    // may overwrite the text it points to. EXPECT lets the test run on, so the restore still
    // happens after a mismatch.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    EXPECT_EQ(FixedPointText(2.5, 1), u"2.5"_qs);
    EXPECT_EQ(FixedPointText(9.225, 2), u"9.23"_qs);
    std::setlocale(LC_ALL, saved.c_str());
}

namespace {

// An independent rounding: glibc's exact "%.14e", then the decimal text rounded by hand.
std::string referenceFixed(double value, int decimals)
{
    char scientific[64];
    // "%.14e" gives one digit, a point, 14 digits and an exponent: 15 significant digits, which
    // the next lines gather without the point.
    std::snprintf(scientific, sizeof scientific, "%.14e", value);
    std::string text(scientific);
    const bool negative = text[0] == '-';
    if (negative) {
        text.erase(0, 1);
    }
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    std::string digits = text.substr(0, 1) + text.substr(2, 14);
    // digits[0] is worth 10^exponent; write them as a fixed decimal with `decimals` + 1
    // places, then round on the last.
    std::string integer, fraction;
    // The integer part always has at least one digit, and the fraction has one digit beyond
    // `decimals` to round on. For 2.675 to 2 places: digits "267500000000000", exponent 0, integer
    // "2", fraction "675"; the last 5 rounds up, giving "2.68".
    for (int power = std::max(exponent, 0); power >= -(decimals + 1); --power) {
        const int index = exponent - power;
        // An index outside the 15 digits reads as '0'. This gives the leading zeros of small
        // values, such as 0.0008 with exponent -4, and the trailing zeros of large ones.
        const char digit = index >= 0 && index < 15 ? digits[std::size_t(index)] : '0';
        (power >= 0 ? integer : fraction) += digit;
    }
    std::string all = integer + fraction;
    const bool up = all.back() >= '5';
    all.pop_back();
    if (up) {
        int i = int(all.size()) - 1;
        // The carry runs left through nines. For 99.96 to 1 place, "9996" rounds to "999" plus
        // one, which becomes "000" with a 1 in front, so the result is "100.0".
        while (i >= 0 && all[std::size_t(i)] == '9') {
            all[std::size_t(i--)] = '0';
        }
        if (i < 0) {
            all.insert(all.begin(), '1');
        } else {
            ++all[std::size_t(i)];
        }
    }
    std::string result = all.substr(0, all.size() - std::size_t(decimals));
    if (decimals > 0) {
        result += '.';
        result.append(all, all.size() - std::size_t(decimals));
    }
    // A result made only of zeros and the point drops its minus sign, matching the case -0.04 to
    // "0.0".
    const bool zero = result.find_first_not_of("0.") == std::string::npos;
    if (negative && !zero) {
        result.insert(result.begin(), '-');
    }
    return result;
}

} // namespace

TEST(FixedPoint, AgreesWithAnIndependentRoundingOverManyValues)
{
    // A xorshift generator with a fixed seed checks the same values on every run. ASSERT stops at
    // the first mismatch, and hexfloat prints that value exactly.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // Values of the channels' equations, and values of every size and precision.
        const double raw = double(next() % 10000) / 100.0 - 5.0;
        const double exponent = double(int(next() % 30) - 12);
        const double value =
            i % 2 == 0 ? 95.8 - 1.48 * raw
                       : (double(next() % 2000001) - 1e6) / 7.0 * std::pow(10.0, exponent);
        for (int decimals : {1, 2}) {
            ASSERT_EQ(FixedPointText(value, decimals).toStdString(),
                      referenceFixed(value, decimals))
                << std::hexfloat << value;
        }
    }
}
