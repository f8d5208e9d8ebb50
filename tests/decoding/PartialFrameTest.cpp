// SPDX-License-Identifier: GPL-3.0-or-later
// Partial frames: frame lines with digits not heard, marked "?" by Kelvory's beacon log and
// "x" by people who copy by ear. With the option, every value heard counts and nothing
// guessed; without it, every line reads as it always has.
#include "decoding/FrameScanner.h"

#include "../support/FrameLines.h"

#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace {

struct GroupEdit {
    int group;
    const char16_t* text;
};

// The groups of a beacon frame, readings 10 to 33, with some groups replaced.
QStringList groupsWith(std::initializer_list<GroupEdit> edits)
{
    QStringList groups = BeaconFrameFrom(10).mid(6).split(u' ');
    for (const GroupEdit& edit : edits) {
        groups[edit.group] = QString::fromUtf16(edit.text);
    }
    return groups;
}

QStringList everyGroup(const char16_t* text)
{
    return QStringList(ChannelCount, QString::fromUtf16(text));
}

QString lineOf(const QStringList& groups)
{
    return u"HI HI "_qs + groups.join(u' ');
}

QString textOf(const QStringList& groups)
{
    return u"HIHI "_qs + groups.join(u' ');
}

Module1 scan(const QString& line, bool partial)
{
    Module1 module;
    module.PartialFrames = partial;
    ScanLine(module, line);
    return module;
}

std::vector<int> unknownOf(const FrameRecord& frame)
{
    std::vector<int> channels;
    for (int k = 0; k < ChannelCount; ++k) {
        if (frame.Unknown.test(std::size_t(k))) {
            channels.push_back(k);
        }
    }
    return channels;
}

std::vector<int> allBut(int channel)
{
    std::vector<int> channels;
    for (int k = 0; k < ChannelCount; ++k) {
        if (k != channel) {
            channels.push_back(k);
        }
    }
    return channels;
}

} // namespace

TEST(PartialFrame, ReadsTheDigitsHeardAndNothingElse)
{
    struct Case {
        const char* name;
        QString line;
        QString textWith; // the frame's text with the option; empty: no frame
        std::vector<int> unknown;
        // As the line reads without the option; empty: no frame, for a "?" is Kelvory's own
        // mark of a digit not heard, never a value.
        QString textWithout;
    };
    QStringList oneHeard = everyGroup(u"???");
    oneHeard[23] = u"633"_qs;
    // Its text: each group not heard with its row digit.
    QStringList oneHeardShown = groupsWith({});
    for (int k = 0; k < 23; ++k) {
        oneHeardShown[k].replace(1, 2, u"??"_qs);
    }
    const Case cases[] = {
        {"a units digit not heard",
         lineOf(groupsWith({{3, u"11?"}})),
         textOf(groupsWith({{3, u"11?"}})),
         {3},
         QString()},
        {"a tens digit not heard",
         lineOf(groupsWith({{3, u"1?3"}})),
         textOf(groupsWith({{3, u"1?3"}})),
         {3},
         QString()},
        {"x and X as copied by hand",
         lineOf(groupsWith({{0, u"1x0"}, {9, u"31X"}})),
         textOf(groupsWith({{0, u"1?0"}, {9, u"31?"}})),
         {0, 9},
         textOf(groupsWith({{0, u"1X0"}, {9, u"31X"}}))},
        {"in lower case, with a slashed zero beside a mark",
         lineOf(groupsWith({{0, u"1\u00F8?"}})).toLower(),
         textOf(groupsWith({{0, u"10?"}})),
         {0},
         QString()},
        {"row digits not heard are the rows'",
         lineOf(groupsWith({{4, u"?14"}, {23, u"x33"}})),
         textOf(groupsWith({})),
         {},
         QString()},
        {"one value heard", lineOf(oneHeard), textOf(oneHeardShown), allBut(23), QString()},
        {"no value heard", lineOf(everyGroup(u"???")), QString(), {}, QString()},
        {"only row digits heard",
         lineOf(everyGroup(u"4xx")),
         QString(),
         {},
         textOf(everyGroup(u"4XX"))},
        // A group with a letter is no copy of digits, and its "?" no value: no frame.
        {"a mark beside a letter", lineOf(groupsWith({{3, u"1?A"}})), QString(), {}, QString()},
        {"a letter beside an x",
         lineOf(groupsWith({{3, u"1xA"}})),
         textOf(groupsWith({{3, u"1XA"}})),
         {},
         textOf(groupsWith({{3, u"1XA"}}))},
        {"every digit heard",
         lineOf(groupsWith({})),
         textOf(groupsWith({})),
         {},
         textOf(groupsWith({}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Module1 without = scan(c.line, false);
        ASSERT_EQ(without.FrameCount, c.textWithout.isEmpty() ? 0 : 1);
        if (!c.textWithout.isEmpty()) {
            EXPECT_EQ(without.Frames(1).FrameText, c.textWithout);
            EXPECT_TRUE(without.Frames(1).Unknown.none());
        }
        // The values heard are those of the same line with every digit heard.
        QString whole = c.line;
        whole.replace(u'?', u'0').replace(u'x', u'0').replace(u'X', u'0');
        const Module1 complete = scan(whole, false);
        ASSERT_EQ(complete.FrameCount, 1);
        const FrameRecord& today = complete.Frames(1);

        const Module1 with = scan(c.line, true);
        ASSERT_EQ(with.FrameCount, c.textWith.isEmpty() ? 0 : 1);
        if (c.textWith.isEmpty()) {
            continue;
        }
        const FrameRecord& heard = with.Frames(1);
        EXPECT_EQ(heard.FrameText, c.textWith);
        EXPECT_EQ(unknownOf(heard), c.unknown);
        // A value heard reads as the same digits in a complete line.
        for (int k = 0; k < ChannelCount; ++k) {
            if (!heard.Unknown.test(std::size_t(k))) {
                EXPECT_EQ(heard.Values[k], today.Values[k]) << k;
            }
        }
    }
}

TEST(PartialFrame, ARecordTakesTheKnownValuesOfItsLatestFrame)
{
    // Records are used again by later loads: a complete frame after a partial one, in the
    // same record, has every value known.
    Module1 module;
    module.PartialFrames = true;
    ScanLine(module, lineOf(groupsWith({{0, u"1?0"}})));
    ASSERT_EQ(unknownOf(module.Frames(1)), std::vector<int>{0});
    BeginScan(module);
    ScanLine(module, lineOf(groupsWith({})));
    EXPECT_TRUE(module.Frames(1).Unknown.none());
    EXPECT_EQ(module.Frames(1).Values[0], 29.5 * 10);
}
