// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/LeadingNumber.h"

#include <QString>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

struct Case {
    const char16_t* text;
    double expected;
};

// Blanks, tabs and line feeds are skipped anywhere in the number, but a no-break space or a
// non-ASCII digit stops it at once and gives 0. A comma, a second point or a second sign ends the
// number read so far. A text with no digit at all reads 0.
constexpr Case cases[] = {
    {u"07", 7},          {u"5T", 5},      {u"T5", 0},      {u"-3", -3},
    {u".5", 0.5},        {u"", 0},        {u"12.3", 12.3}, {u"12,3", 12},
    {u" 4 2", 42},       {u"\t-\n7", -7}, {u"+8", 8},      {u"1.2.3", 1.2},
    {u"--3", 0},         {u"-", 0},       {u".", 0},       {u"2153.5", 2153.5},
    {u"-2000.0", -2000}, {u"0.5", 0.5},   {u"\u00A05", 0}, {u"\u0665", 0},
};

} // namespace

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(LeadingNumber(QStringView(c.text)), c.expected);
    }
}

TEST(LeadingNumber, ALongRunOfDigitsNeitherCrashesNorWraps)
{
    // Four hundred nines overflow to infinity instead of wrapping, and a fraction that small
    // underflows to 0.
    EXPECT_TRUE(std::isinf(LeadingNumber(QString(400, u'9'))));
    EXPECT_EQ(LeadingNumber(u"0."_qs + QString(400, u'0') + u"1"_qs), 0.0);
}

TEST(LeadingNumber, ThePointIsADotUnderACommaLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the string setlocale returns may be overwritten by the next call.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    EXPECT_EQ(LeadingNumber(u"12.5"), 12.5);
    EXPECT_EQ(LeadingNumber(u"12,5"), 12);
    // An EXPECT failure does not leave the test, so the locale is set back in every case but the
    // skip.
    std::setlocale(LC_ALL, saved.c_str());
}
