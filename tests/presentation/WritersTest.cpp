// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/ChannelTable.h"
#include "decoding/FrameScanner.h"
#include "presentation/CsvFormat.h"
#include "presentation/ReportFormat.h"

#include "../support/FrameLines.h"

#include <gtest/gtest.h>

namespace {

// Every channel reads 0.5 with its unit. Channels 0 and 7 get values of their own so that their
// lines can be told apart in the report.
std::array<ReportChannelLine, ChannelCount> reportLines()
{
    Module1 module;
    InitChannels(module);
    std::array<ReportChannelLine, ChannelCount> lines;
    for (int k = 0; k < ChannelCount; ++k) {
        lines[k] = {module.Channels[k].Name, u"0.5"_qs, module.Channels[k].Unit};
    }
    lines[0].ValueText = u"295.0"_qs;
    lines[7].ValueText = u"-2000.0"_qs;
    return lines;
}

} // namespace

TEST(ReportFormat, BeginsWithTheInputTextThenTheRuleAndTheChannels)
{
    // Ø is given as a character and must come out as the single byte D8.
    const QByteArray report = ReportBytes(u"line one\r\nHI HI 1\u00D81\r\nthree", reportLines());
    // Splitting at LF leaves the CR at the end of each line and an empty last piece after the
    // final CR LF.
    const QList<QByteArray> lines = report.split('\n');
    // Counted as 3 input lines, the rule, 24 channel lines and the empty piece after the last CR
    // LF.
    ASSERT_EQ(lines.size(), 3 + 1 + 24 + 1);
    EXPECT_EQ(lines[0], "line one\r");
    EXPECT_EQ(lines[1], "HI HI 1\xD8"
                        "1\r");
    EXPECT_EQ(lines[2], "three\r");
    EXPECT_EQ(lines[3], QByteArray(46, '-') + "\r");
    EXPECT_EQ(lines[4], "Solar Array Cur    : 295.0 mA\r");
    EXPECT_EQ(lines[11], "Batt Charge Cur    : -2000.0 mA\r");
    EXPECT_EQ(lines[27], "Midrange Telem Cal : 0.5 V\r");
    EXPECT_EQ(lines[28], "");
}

TEST(ReportFormat, AnEmptyInputGivesAnEmptyFirstLine)
{
    const QByteArray report = ReportBytes(u"", reportLines());
    // Even an empty input gives a line of its own, ended by CR LF, before the rule.
    EXPECT_TRUE(report.startsWith("\r\n" + QByteArray(46, '-') + "\r\n"));
}

TEST(CsvFormat, HasAHeaderAndARowPerFrameEachEndingInASemicolon)
{
    Module1 module;
    for (int reading : {0, 50, 99, 1, 73}) {
        ScanLine(module, FrameLineWithReading(reading));
    }
    // Five readings give the header plus five rows.
    const QByteArray csv = CsvBytes(ChannelNames(), module.Frames, module.FrameCount);
    ASSERT_TRUE(csv.endsWith("\r\n"));
    // Chopping the final CR LF before splitting leaves the last row with no CR, which is why a
    // line may end in ';' alone.
    const QList<QByteArray> lines = csv.chopped(2).split('\n');
    ASSERT_EQ(lines.size(), 6);
    for (const QByteArray& line : lines) {
        EXPECT_EQ(line.count(';'), 24);
        EXPECT_TRUE(line.endsWith(";\r") || line.endsWith(';'));
    }
    EXPECT_TRUE(lines[0].startsWith("Solar Array Cur    ;+X Solar Panel Cur ;"));
    EXPECT_TRUE(lines[0].endsWith("Midrange Telem Cal ;\r"));
    // Reading 00: 0 mA, 1970 mA, ..., 8 W, ..., -2000 mA, 6.6 V.
    EXPECT_TRUE(
        lines[1].startsWith("0.00;1970.00;1970.00;1970.00;1970.00;8.00;0.00;-2000.00;6.60;"));
    // Row 5 is the fifth frame scanned, reading 73.
    EXPECT_TRUE(lines[5].startsWith("2153.50;"));
}

TEST(CsvFormat, WithoutFramesHoldsTheHeaderAlone)
{
    Module1 module;
    // CsvBytes writes only as many frames as its count, so the stale values in frame 1 must not
    // appear.
    module.Frames(1).Values.fill(5); // left by an earlier load; not part of this one
    const QByteArray csv = CsvBytes(ChannelNames(), module.Frames, 0);
    EXPECT_EQ(csv.count('\n'), 1);
    EXPECT_EQ(csv.count(';'), 24);
}

TEST(CsvFormat, AValueNotHeardIsAnEmptyField)
{
    Module1 module;
    // PartialFrames keeps a frame whose groups are not all readable, so the row below exists at
    // all.
    module.PartialFrames = true;
    QString line = FrameLineWithReading(50);
    // Position 6 is the first group after "HI HI "; a '?' among its digits leaves that channel
    // without a value.
    line.replace(6, 3, u"1?5"_qs);               // channel 0
    line.replace(line.size() - 3, 3, u"9x?"_qs); // channel 23
    ScanLine(module, line);
    ASSERT_EQ(module.FrameCount, 1);
    const QByteArray row = CsvBytes(ChannelNames(), module.Frames, 1).split('\n').at(1);
    // The missing first value leaves an empty field, so the row starts with the separator.
    EXPECT_TRUE(row.startsWith(";970.00;")) << row.constData();
    EXPECT_TRUE(row.endsWith(";102.50;;\r")) << row.constData();
    EXPECT_EQ(row.count(';'), 24);
}
