// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-copied lines with slashed zeros scan as ASCII: each zero must become the digit 0
// (and, in UTF-8, a blank for its second byte) wherever it falls among the blocks the bytes
// are read in.

#include "loading/SlashedZeros.h"

#include <gtest/gtest.h>

// The utf8 flag picks how the line's bytes are read. A UTF-8 zero is two bytes and becomes "0 ",
// keeping the length; a Windows-1252 zero is one byte and becomes "0". For example, "1", C3 98,
// "2", C3 B8, "3" is seven bytes and gives the seven bytes "10 20 3".
TEST(SlashedZeros, BecomeDigitsAndNothingElseOutsideAsciiDoes)
{
    // Sixteen bytes; taking left(15) puts a following zero's first byte at index 15 and any second
    // byte at index 16.
    const QByteArray digits16 = "1234567890123456";
    const QByteArray utf8Zero = "\xC3\x98";
    const QByteArray utf8SmallZero = "\xC3\xB8";
    const QByteArray windows1252Zero = "\xD8";
    const QByteArray windows1252SmallZero = "\xF8";
    struct Case {
        const char* name;
        QByteArray line;
        bool utf8;
        bool ok;
        // Compared only when ok is true, so failing cases leave it empty.
        QByteArray digits; // when ok
    };
    const Case cases[] = {
        {"ASCII", "HI HI 101 102", true, true, "HI HI 101 102"},
        {"both zeros in UTF-8", "1" + utf8Zero + "2" + utf8SmallZero + "3", true, true, "10 20 3"},
        {"both zeros in Windows-1252", "1" + windows1252Zero + "2" + windows1252SmallZero + "3",
         false, true, "10203"},
        {"a UTF-8 zero across blocks", digits16.left(15) + utf8Zero + digits16, true, true,
         digits16.left(15) + "0 " + digits16},
        {"a Windows-1252 zero last in a block", digits16.left(15) + windows1252Zero + digits16,
         false, true, digits16.left(15) + "0" + digits16},
        {"a zero's first byte ends the line", digits16 + digits16 + "\xC3", true, false, ""},
        {"another letter", digits16 + "\xC3\xA9" + digits16, true, false, ""},
        {"a three-byte character", digits16 + "\xE2\x82\xAC" + digits16, true, false, ""},
        {"a Windows-1252 zero read as UTF-8", digits16 + windows1252Zero + digits16, true, false,
         ""},
        {"a UTF-8 zero read as Windows-1252", digits16 + utf8Zero + digits16, false, false, ""},
        {"a lone second byte", digits16 + "\x98" + digits16, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray digits;
        // ASSERT on the return value stops the test at the first case that decides wrongly.
        ASSERT_EQ(SlashedZerosAsDigits(c.line, c.utf8, digits), c.ok);
        if (c.ok) {
            EXPECT_EQ(digits, c.digits);
        }
    }
}

TEST(SlashedZeros, AZeroAnywhereInALongLine)
{
    // Forty-eight bytes, so the zero is tried at every index from 0 to 47 in both encodings.
    const QByteArray line(48, '7');
    for (qsizetype at = 0; at < line.size(); ++at) {
        SCOPED_TRACE(at);
        // One digits array serves both calls, so the second expectation also shows that no output
        // of the first call is left in it.
        QByteArray digits;
        QByteArray utf8 = line;
        utf8.replace(at, 1, "\xC3\xB8");
        ASSERT_TRUE(SlashedZerosAsDigits(utf8, true, digits));
        EXPECT_EQ(digits, QByteArray(line).replace(at, 1, "0 "));
        QByteArray windows1252 = line;
        windows1252[at] = '\xD8';
        ASSERT_TRUE(SlashedZerosAsDigits(windows1252, false, digits));
        EXPECT_EQ(digits, QByteArray(line).replace(at, 1, "0"));
    }
}
