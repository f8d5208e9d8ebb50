// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/Windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252, DecodesTheCodePage)
{
    QString text;
    AppendDecodedWindows1252(text, QByteArrayView("A\xD8\xF8\x80\x9F\x81\xA0", 7));
    EXPECT_EQ(text, u"A\u00D8\u00F8\u20AC\u0178\u0081\u00A0"_qs);
}

TEST(Windows1252, EveryByteReadsBackAsItself)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.append(char(b));
    }
    QString text;
    AppendDecodedWindows1252(text, bytes);
    QByteArray written;
    AppendWindows1252(written, text);
    EXPECT_EQ(written, bytes);
}

TEST(Windows1252, WritesAQuestionMarkForACharacterOutsideTheCodePage)
{
    QByteArray out("x");
    AppendWindows1252(out, u"\u00D8\u20AC\u0416\U0001F600\u0085!");
    EXPECT_EQ(out, QByteArray("x\xD8\x80??"
                              "?!"));
}
