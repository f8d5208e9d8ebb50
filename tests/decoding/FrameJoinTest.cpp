// SPDX-License-Identifier: GPL-3.0-or-later
// Join Split Frames: frames in running text, as an operator copies them in rows and as a CW
// decoder program prints them, beside the frame lines that are frames without the option.
#include "decoding/FrameScanner.h"

#include "../support/FrameLines.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

Module1 scanLines(const QStringList& lines, bool join = true)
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

// The frames found, as their frame texts.
QStringList framesOf(const Module1& module)
{
    QStringList texts;
    for (int j = 1; j <= module.FrameCount; ++j) {
        texts << module.Frames(j).FrameText;
    }
    return texts;
}

// What the frame line gives when it stands alone on its line without the option.
QString textOf(const QString& frameLine)
{
    const Module1 alone = scanLines({frameLine}, false);
    return alone.FrameCount == 1 ? alone.Frames(1).FrameText : QString();
}

// The groups of a frame line (after "HI HI ").
QString groupsOf(const QString& frameLine)
{
    return frameLine.mid(6);
}

// "HI HI" alone, then the 24 groups in rows of four, as copied by ear.
QStringList rowsOfFour(const QString& frameLine)
{
    const QStringList groups = groupsOf(frameLine).split(u' ');
    QStringList lines{u"HI HI"_qs};
    for (int row = 0; row < 6; ++row) {
        lines << groups.mid(4 * row, 4).join(u' ');
    }
    return lines;
}

// Text cut into lines of width characters, as a decoder wraps its output.
QStringList wrapped(const QString& text, int width)
{
    QStringList lines;
    for (qsizetype i = 0; i < text.size(); i += width) {
        lines << text.mid(i, width);
    }
    return lines;
}

} // namespace

TEST(FrameJoin, FindsFramesInRunningTextWhereverLinesEnd)
{
    // A decoder's running text: noise letters, two frames on one line, a frame that starts
    // after other text, and the start of a third frame cut off by the end of the pass.
    const QString first = BeaconFrameFrom(10);
    const QString second = BeaconFrameFrom(40);
    const QString text = u"E T "_qs + first + u" EE "_qs + second + u" T HI HI 112 1"_qs;
    const QStringList expected{textOf(first), textOf(second)};
    for (int width = 1; width <= text.size(); ++width) {
        SCOPED_TRACE(width);
        ASSERT_EQ(framesOf(scanLines(wrapped(text, width))), expected);
    }
    // Empty lines and lines of blanks between the pieces change nothing.
    QStringList spaced;
    for (const QString& line : wrapped(text, 17)) {
        spaced << line << QString() << u"   "_qs;
    }
    EXPECT_EQ(framesOf(scanLines(spaced)), expected);
}

TEST(FrameJoin, ReadsRowsCopiedByHand)
{
    const QString frame = BeaconFrameFrom(73);
    const Module1 module =
        scanLines(QStringList{u"pass 14:02"_qs} + rowsOfFour(frame) + QStringList{u"73"_qs});
    ASSERT_EQ(framesOf(module), QStringList{textOf(frame)});
    EXPECT_EQ(module.Frames(1).Values, scanLines({frame}, false).Frames(1).Values);
    // The frame's line is "HIHI" and its 72 digits.
    EXPECT_EQ(scanLines(rowsOfFour(frame)).CurrentLine, QString(frame).remove(u' '));
    // In lower case with slashed zeros, as many operators write.
    const QString copied = rowsOfFour(frame).join(u'\n').toLower().replace(u'0', u'\u00F8');
    EXPECT_EQ(framesOf(scanLines(copied.split(u'\n'))), QStringList{textOf(frame)});
}

TEST(FrameJoin, RunsThatAreNoFrames)
{
    const QString frame = BeaconFrameFrom(20);
    const QString groups = groupsOf(frame);
    QString dropped = groups;
    dropped.remove(30, 1); // one digit of the eighth group
    QString doubled = groups;
    doubled.insert(30, u'5');
    QString letter = groups;
    letter[30] = u'O';
    QString shiftedRows = groups;
    for (int k = 0; k < 24; ++k) {
        shiftedRows[4 * k] = QChar(u'2' + k / 4);
    }
    struct Case {
        const char* name;
        QStringList lines;
    };
    const Case cases[] = {
        // Each after other text on its line, so that no line is a frame line.
        {"a dropped digit", {u"E HI HI "_qs + dropped + u" 1"_qs}},
        {"a doubled digit", {u"E HI HI "_qs + doubled.left(doubled.size() - 1)}},
        {"a letter among the digits", {u"E HI HI "_qs + letter}},
        // Today's earlier test data: the same leading digit in every group.
        {"no row digits", wrapped(FrameLineWithReading(42) + u"x"_qs, 30)},
        {"every row digit one too high", {u"E HI HI "_qs + shiftedRows}},
        {"no HI HI", {groups}},
        {"HI H", {u"E HI H "_qs + groups}},
        {"the input ends first", {u"E HI HI "_qs + groups.left(groups.size() - 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanLines(c.lines).FrameCount, 0);
    }
}

TEST(FrameJoin, TheSearchGoesOnRightAfterAFrame)
{
    const QString frame = BeaconFrameFrom(30);
    const QString digits = QString(groupsOf(frame)).remove(u' ');
    struct Case {
        const char* name;
        QStringList lines;
        int frames;
    };
    const Case cases[] = {
        // Nothing of a frame found is kept for the next: the digits after it are no frame.
        {"a frame's rows, then 64 digits", rowsOfFour(frame) + QStringList{digits.left(64)}, 1},
        {"a frame's rows, then 72 more digits that fit the rows",
         rowsOfFour(frame) + QStringList{digits}, 1},
        {"a frame, then at once the next", {frame + frame}, 2},
        // Where no frame begins, the next character may begin one.
        {"HI HI HI HI and the groups", {u"HI HI "_qs + frame}, 1},
        {"HI HI and half the groups, then a frame", {frame.left(40) + frame}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanLines(c.lines).FrameCount, c.frames);
    }
}

TEST(FrameJoin, FrameLinesStayFramesAndCountOnce)
{
    // Frame lines without row digits, or with letters for digits, are frames as without the
    // option; a frame line that is also running text counts once.
    const QString letters = u"HI HI "_qs + QString(72, u'T');
    const QStringList lines{
        FrameLineWithReading(12), u"HI HI 101"_qs, BeaconFrameFrom(5), letters, u"noise"_qs,
        FrameLineWithReading(7),  u"HIHI"_qs};
    const Module1 joined = scanLines(lines);
    ASSERT_EQ(framesOf(joined), framesOf(scanLines(lines, false)));
    EXPECT_EQ(joined.FrameCount, 4);

    // A frame line ends whatever began inside it: its own "HI HI" and groups, continued on
    // the next line, are no second frame.
    const QString groups = groupsOf(BeaconFrameFrom(60));
    const QString inner = u"HIHI"_qs + QString(20, u'X') + u"HIHI"_qs + groups.left(64);
    ASSERT_EQ(QString(inner).remove(u' ').size(), FrameLineLength);
    EXPECT_EQ(scanLines({inner, groups.mid(64)}).FrameCount, 1);
    // The same line with one character more is no frame line: then the inner frame counts.
    EXPECT_EQ(framesOf(scanLines({u"X"_qs + inner, groups.mid(64)})),
              QStringList{textOf(BeaconFrameFrom(60))});
}

TEST(FrameJoin, NothingChangesWithoutTheOption)
{
    const QString frame = BeaconFrameFrom(3);
    EXPECT_EQ(scanLines(rowsOfFour(frame), false).FrameCount, 0);
    EXPECT_EQ(scanLines({u"E "_qs + frame}, false).FrameCount, 0);
    EXPECT_EQ(scanLines({frame + frame}, false).FrameCount, 0);
}

TEST(FrameJoin, ANewScanForgetsAnUnfinishedFrame)
{
    const QStringList rows = rowsOfFour(BeaconFrameFrom(8));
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
