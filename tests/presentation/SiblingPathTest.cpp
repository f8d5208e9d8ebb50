// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/SiblingPath.h"

#include <gtest/gtest.h>

// The cut falls at the first '.' anywhere in the path, a folder name included. A path with no '.'
// gets the extension appended, and an empty path gives the extension alone.
TEST(SiblingPath, CutsAtTheFirstPointOfThePath)
{
    struct Case {
        const char16_t* path;
        const char16_t* expected;
    };
    constexpr Case cases[] = {
        {u"C:\\logs\\pass1.txt", u"C:\\logs\\pass1.csv"},
        {u"C:\\logs\\pass1.2010.txt", u"C:\\logs\\pass1.csv"},
        {u"C:\\my.logs\\pass1.txt", u"C:\\my.csv"},
        {u"C:\\logs\\pass.1\\log.txt", u"C:\\logs\\pass.csv"},
        {u"temp.txt", u"temp.csv"},
        {u"/home/op/logs/pass1", u"/home/op/logs/pass1.csv"}, // no "." at all
        {u"", u".csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SiblingPath(QString::fromUtf16(c.path), u".csv"_qs),
                  QString::fromUtf16(c.expected));
    }
}
