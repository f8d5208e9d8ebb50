// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/Windows1252.h"

#include <QStringDecoder>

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

TEST(Windows1252, Bytes80To9FReadAsTheSystemCodecReadsThem)
{
    // The system's own converter (ICU behind Qt, or iconv) is the reference for the 27
    // defined bytes; for the 5 it leaves undefined, Windows' own reading: the C1 control
    // of the same value.
    QStringDecoder system("windows-1252");
    ASSERT_TRUE(system.isValid()) << "Qt has no Windows-1252 codec here";
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        SCOPED_TRACE(byte);
        const char b = char(byte);
        QString ours;
        AppendDecodedWindows1252(ours, QByteArrayView(&b, 1));
        ASSERT_EQ(ours.size(), 1);
        const bool undefined =
            byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (undefined) {
            EXPECT_EQ(ours[0].unicode(), byte);
        } else {
            const QString theirs = system.decode(QByteArrayView(&b, 1));
            EXPECT_EQ(ours, theirs);
        }
    }
}
