// SPDX-License-Identifier: GPL-3.0-or-later
// A stream is read as its bytes arrive: whatever the pieces, the frames must be those of
// the whole stream read at once, by the rule for streams.
#include "loading/LogStream.h"

#include "../support/FrameLines.h"

#include <gtest/gtest.h>

namespace {

QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

Module1 read(const QList<QByteArrayView>& pieces, bool join)
{
    Module1 module;
    module.JoinSplitFrames = join;
    LogStream stream(module);
    for (const QByteArrayView piece : pieces) {
        stream.feed(piece);
    }
    stream.finish();
    return module;
}

} // namespace

TEST(LogStream, AnyCutGivesTheFramesOfTheWholeStream)
{
    const QByteArray frame = BeaconFrameFrom(1).toLatin1(); // "HI HI 101 102 …"
    QByteArray utf8Zero = frame;
    utf8Zero.replace(7, 1, "\xC3\x98"); // "1Ø1": a slashed zero in UTF-8
    QByteArray bothZeros = utf8Zero;
    bothZeros.replace(bothZeros.size() - 2, 1, "\xD8"); // and one in Windows-1252 at the end
    struct Case {
        const char* name;
        QByteArray bytes;
        bool join;
        int frames;
        double firstValue; // of channel 0
    };
    const Case cases[] = {
        {"UTF-8", "noise\r\n" + utf8Zero + "\r\n", false, 1, 29.5 * 1},
        {"Windows-1252", QByteArray(frame).replace(7, 1, "\xD8") + "\n", false, 1, 29.5 * 1},
        // UTF-8 up to the first byte that breaks it, Windows-1252 from there.
        {"UTF-8, then Windows-1252 in one line", bothZeros + "\r\n", false, 1, 29.5 * 1},
        {"a UTF-8 mark", "\xEF\xBB\xBF" + frame, false, 1, 29.5 * 1},
        {"UTF-16 little-endian", utf16(QString::fromLatin1(frame + "\r\n" + frame), true), false, 2,
         29.5 * 1},
        {"UTF-16 big-endian", utf16(QString::fromLatin1(frame + "\r\n"), false), false, 1,
         29.5 * 1},
        {"running text with a slashed zero in UTF-8",
         "E T " + utf8Zero.left(40) + "\n" + utf8Zero.mid(40) + " EE", true, 1, 29.5 * 1},
        // Each "H" followed by a blank, or by the end of its line, in lines long enough to
        // be looked through many bytes at a time.
        {"running text spelt H I H I, also over a line end",
         "E T noise before it H I H I " + frame.mid(6) + " EE\nmore noise before it H\nI H I " +
             frame.mid(6) + "\n",
         true, 2, 29.5 * 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const QByteArrayView bytes(c.bytes);
            const Module1 module = read({bytes.first(cut), bytes.sliced(cut)}, c.join);
            ASSERT_EQ(module.FrameCount, c.frames);
            EXPECT_DOUBLE_EQ(module.Frames(1).Values[0], c.firstValue);
        }
    }
}

TEST(LogStream, ARunningFrameCountsBeforeItsLineEnds)
{
    Module1 module;
    module.JoinSplitFrames = true;
    LogStream stream(module);
    stream.feed("E T " + BeaconFrameFrom(5).toLatin1());
    EXPECT_EQ(module.FrameCount, 1);
    stream.feed(" T HI HI 1");
    stream.finish();
    EXPECT_EQ(module.FrameCount, 1);
}
