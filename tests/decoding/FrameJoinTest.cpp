// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FrameScanner.h"

#include "../support/FrameLines.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The frame "HI HI 101 102 ... 124": group k is "1" and the reading k + 1.
QString wholeFrame()
{
    std::array<int, ChannelCount> readings;
    for (int k = 0; k < ChannelCount; ++k) {
        readings[k] = k + 1;
    }
    QString line = u"HI HI"_qs;
    for (int k = 0; k < ChannelCount; ++k) {
        line += u" 1"_qs + QString::number(readings[k]).rightJustified(2, u'0');
    }
    return line;
}

// The groups "1nn" for readings from .. to, blank-separated.
QString groupsFrom(int from, int to)
{
    QStringList groups;
    for (int n = from; n <= to; ++n) {
        groups += u"1"_qs + QString::number(n).rightJustified(2, u'0');
    }
    return groups.join(u' ');
}

// "HI HI" and four groups, then five lines of four groups: the six rows of four channels.
QStringList rowsOfFour()
{
    QStringList lines{u"HI HI "_qs + groupsFrom(1, 4)};
    for (int row = 1; row < 6; ++row) {
        lines += groupsFrom(4 * row + 1, 4 * row + 4);
    }
    return lines;
}

Module1 scanLines(const QStringList& lines, bool join)
{
    Module1 module;
    module.JoinSplitFrames = join;
    BeginScan(module);
    for (const QString& line : lines) {
        ScanLine(module, line);
    }
    EndScan(module);
    return module;
}

void expectTheWholeFrame(const Module1& module, int record)
{
    const Module1 single = scanLines({wholeFrame()}, false);
    ASSERT_EQ(single.FrameCount, 1);
    EXPECT_EQ(module.Frames(record).FrameText, single.Frames(1).FrameText);
    EXPECT_EQ(module.Frames(record).Values, single.Frames(1).Values);
}

} // namespace

TEST(FrameJoin, JoinsSixRowsOfFour)
{
    const Module1 module = scanLines(rowsOfFour(), true);
    ASSERT_EQ(module.FrameCount, 1);
    expectTheWholeFrame(module, 1);
    // The frame's line is the joined text.
    EXPECT_EQ(module.CurrentLine, QString(wholeFrame()).remove(u' '));
}

TEST(FrameJoin, JoinsAFrameWrappedAnywhere)
{
    // The spaced frame (99 characters after "HI HI") cut into lines of every width from
    // 5 to 75, so that cuts fall inside groups, between them and inside "HI HI".
    const QString frame = wholeFrame();
    for (int width = 5; width <= 75; ++width) {
        SCOPED_TRACE(width);
        QStringList lines;
        for (qsizetype i = 0; i < frame.size(); i += width) {
            lines += frame.mid(i, width);
        }
        Module1 module = scanLines(QStringList{u"noise"_qs} + lines + QStringList{u"73"_qs}, true);
        ASSERT_EQ(module.FrameCount, 1);
        expectTheWholeFrame(module, 1);
    }
}

TEST(FrameJoin, EachEndingRuleEndsTheAttempt)
{
    const QStringList rows = rowsOfFour();
    struct Case {
        const char* name;
        QStringList lines;
        int frames;
    };
    const Case cases[] = {
        {"a line of blanks half way", rows.mid(0, 3) + QStringList{u"   "_qs} + rows.mid(3), 0},
        {"an empty line half way", rows.mid(0, 3) + QStringList{QString()} + rows.mid(3), 0},
        // The second "HI HI" ends the first attempt and then begins its own, which completes.
        {"HIHI again begins its own attempt", rows.mid(0, 2) + rows, 1},
        {"HIHI again, too short to complete", rows.mid(0, 4) + rows.mid(0, 2), 0},
        {"a line going past 76", rows.mid(0, 5) + QStringList{groupsFrom(21, 25)}, 0},
        {"one character past 76", rows.mid(0, 5) + QStringList{groupsFrom(21, 24) + u"9"_qs}, 0},
        // After an attempt ended by going past 76, the later lines join nothing.
        {"lines after the end join nothing",
         rows.mid(0, 2) + QStringList{groupsFrom(9, 30)} + rows.mid(2), 0},
        {"the input ends first", rows.mid(0, 5), 0},
        {"a full frame ends an attempt and is found", rows.mid(0, 3) + QStringList{wholeFrame()},
         1},
        {"a frame line too long by one is no start",
         QStringList{wholeFrame() + u"1"_qs} + rows.mid(1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Module1 module = scanLines(c.lines, true);
        EXPECT_EQ(module.FrameCount, c.frames);
        if (c.frames == 1) {
            expectTheWholeFrame(module, 1);
        }
    }
}

TEST(FrameJoin, OneLineFramesAreFoundAsWithoutJoining)
{
    const QString frame = wholeFrame();
    const QStringList lines{frame, u"HI HI 101"_qs, frame, u"noise"_qs, frame, u"HIHI"_qs};
    const Module1 joined = scanLines(lines, true);
    const Module1 plain = scanLines(lines, false);
    ASSERT_EQ(joined.FrameCount, 3);
    ASSERT_EQ(plain.FrameCount, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(joined.Frames(i).FrameText, plain.Frames(i).FrameText);
        EXPECT_EQ(joined.Frames(i).Values, plain.Frames(i).Values);
    }
}

TEST(FrameJoin, SplitFramesAreNoFramesWhenJoiningIsOff)
{
    EXPECT_EQ(scanLines(rowsOfFour(), false).FrameCount, 0);
}

TEST(FrameJoin, ANewScanForgetsAnUnfinishedFrame)
{
    const QStringList rows = rowsOfFour();
    Module1 module;
    module.JoinSplitFrames = true;
    BeginScan(module);
    for (const QString& line : rows.mid(0, 3)) {
        ScanLine(module, line);
    }
    BeginScan(module);
    for (const QString& line : rows.mid(3)) {
        ScanLine(module, line);
    }
    EndScan(module);
    EXPECT_EQ(module.FrameCount, 0);
}
