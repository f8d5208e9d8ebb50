// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/TypedText.h"

#include "../support/FrameLines.h"

#include <gtest/gtest.h>

TEST(TypedText, EveryLineBreakOfTheEditorBecomesCrLf)
{
    EXPECT_EQ(BoxTextFromDocument(u"a\u2029b\u2028c\u2029"), u"a\r\nb\r\nc\r\n"_qs);
    // Nothing else changes: a no-break space, a tab and a lone CR stay as typed.
    EXPECT_EQ(BoxTextFromDocument(u"a\u00A0b\tc\rd"), u"a\u00A0b\tc\rd"_qs);
    EXPECT_EQ(BoxTextFromDocument(u""), QString());
}

TEST(TypedText, SplitsLinesAtCrLfOnly)
{
    const QString frame = FrameLineWithReading(42);
    struct Case {
        const char* name;
        QString text;
        int frames;
    };
    const Case cases[] = {
        {"empty", QString(), 0},
        {"one line without a line end", frame, 1},
        {"CR LF between and after", frame + u"\r\nnoise\r\n"_qs + frame + u"\r\n"_qs, 2},
        {"LF only keeps one line", frame + u"\n"_qs + frame, 0},
        {"a lone CR stays in its line", frame + u"\r"_qs, 0},
        {"a frame after a trailing CR LF", u"\r\n"_qs + frame, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1 module;
        module.FrameCount = 7; // left by an earlier load
        ScanTypedText(module, c.text);
        EXPECT_EQ(module.FrameCount, c.frames);
    }
}

TEST(TypedText, ScansTheEmptyLastLineAfterAFinalCrLf)
{
    Module1 module;
    ScanTypedText(module, u"abc\r\n");
    EXPECT_TRUE(module.CurrentLine.isEmpty());
}

TEST(TypedText, JoinsSplitFramesWhenAsked)
{
    const QString frame = BeaconFrameFrom(42);
    const QString split =
        frame.left(30) + u"\r\n"_qs + frame.mid(30, 40) + u"\r\n"_qs + frame.mid(70);
    for (const bool join : {false, true}) {
        Module1 module;
        module.JoinSplitFrames = join;
        ScanTypedText(module, split);
        EXPECT_EQ(module.FrameCount, join ? 1 : 0);
        // A lone CR is no line break in the box, but a character that breaks the digits.
        ScanTypedText(module, frame.left(30) + u"\r"_qs + frame.mid(30));
        EXPECT_EQ(module.FrameCount, 0);
    }
}
