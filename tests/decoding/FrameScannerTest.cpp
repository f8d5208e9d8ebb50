// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FrameScanner.h"

#include "decoding/LineNormaliser.h"

#include "../support/FrameLines.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 24 groups "101" .. "124" as the operator typed them, and the spaced form they give.
const QString groups = u"101 102 103 104 105 106 107 108 109 110 111 112 "
                       "113 114 115 116 117 118 119 120 121 122 123 124"_qs;
// The text a frame record is expected to hold: "HIHI " and the 24 groups split by single blanks, 5
// + 72 + 23 = 100 characters.
const QString spacedFrame = u"HIHI "_qs + groups;

// One input line and whether the scanner should take it as a frame.
struct LineCase {
    const char* name;
    QString line;
    bool isFrame;
};

// Scans the line into a fresh Module1, so the count is 1 when the line was taken as a frame and 0
// when it was not.
int framesIn(const QString& line)
{
    Module1 module;
    ScanLine(module, line);
    return module.FrameCount;
}

} // namespace

TEST(FrameScanner, TellsFramesFromOtherLines)
{
    // Every digit becomes 'A' and the blanks stay, to show that a frame's body need not be digits
    // to count.
    QString groupsWithLetters = groups;
    for (QChar& c : groupsWithLetters) {
        if (c.isDigit()) {
            c = u'A';
        }
    }
    // With the blanks dropped, a frame is "HIHI" and exactly 72 more characters, 76 in all.
    // Cutting the last group and its blank leaves 73, cutting one character leaves 75, and one
    // extra digit gives 77, so all three are refused. Only U+0020 is dropped, so a tab, a no-break
    // space or a line feed stays in the line and spoils it. The slashed zeros read as '0'.
    // Upper-casing keeps the sharp s as one character rather than "SS", so that line still has 76.
    const LineCase cases[] = {
        {"spaced upper case", u"HI HI "_qs + groups, true},
        {"lower case with blanks", u"hi hi "_qs + groups, true},
        {"no blanks at all", QString(u"HIHI"_qs + groups).remove(u' '), true},
        {"blanks anywhere", u" H I HI  "_qs + groups + u"   "_qs, true},
        {"slashed zeros", u"HI HI 1\u00D81 1\u00F82 "_qs + groups.mid(8), true},
        {"72 letters", u"HIHI "_qs + groupsWithLetters, true},
        {"one group short (73)", u"HI HI "_qs + groups.left(groups.size() - 4), false},
        {"75 characters", u"HI HI "_qs + groups.left(groups.size() - 1), false},
        {"77 characters", u"HI HI "_qs + groups + u"5"_qs, false},
        {"HIH1", u"HIH1 "_qs + groups, false},
        {"a tab inside", u"HI HI\t"_qs + groups, false},
        {"a no-break space inside", u"HI HI\u00A0"_qs + groups, false},
        {"a trailing LF", u"HI HI "_qs + groups + u"\n"_qs, false},
        {"sharp s stays one character", u"HI HI \u00DF"_qs + groups.mid(1), true},
        {"empty", QString(), false},
        {"noise", u"QST de W1AW 73"_qs, false},
    };
    // The trace names the case in any failure, since all the cases share one pair of expectations.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(framesIn(c.line), c.isFrame ? 1 : 0);
    }
}

// CurrentLine keeps the normalised line with no blanks, while the record's text has the blanks put
// back at fixed places.
TEST(FrameScanner, StoresTheNormalisedLineInSpacedForm)
{
    Module1 module;
    // Lower case, a slashed zero and a blank inside a group ("1 02") must all come out as the
    // plain "101 102" groups.
    ScanLine(module, u"hi hi 1\u00F81 1 02 "_qs + groups.mid(8));
    ASSERT_EQ(module.FrameCount, 1);
    // Frame records are numbered from 1.
    const FrameRecord& record = module.Frames(1);
    EXPECT_EQ(record.FrameText, spacedFrame);
    EXPECT_EQ(record.FrameText.size(), FrameTextLength);
    EXPECT_EQ(module.CurrentLine, QString(u"HIHI"_qs + groups).remove(u' '));
}

// Each character, a surrogate pair included, is upper-cased into exactly one character. Dropping
// the blanks leaves eight characters, far from 76, so no frame is counted.
TEST(FrameScanner, UpperCasesEveryCharacterIntoOne)
{
    Module1 module;
    // a-umlaut, y-diaeresis (whose capital lies outside Latin-1), sharp s, and a Deseret
    // letter written as a surrogate pair.
    ScanLine(module, u"hi hi \u00E4\u00FF\u00DF \U00010428"_qs);
    EXPECT_EQ(module.CurrentLine, u"HIHI\u00C4\u0178\u00DF\U00010400"_qs);
    EXPECT_EQ(module.FrameCount, 0);
}

TEST(FrameScanner, DecodesTheRawFieldsOfEachGroup)
{
    // Readings 4k + 1 run 1, 5, ..., 93 and differ from channel to channel, so a channel reading
    // another channel's field would show up. Readings 1 and 5 come out as the groups "101" and
    // "205".
    std::array<int, 24> readings{};
    for (int k = 0; k < 24; ++k) {
        readings[k] = 4 * k + 1;
    }
    Module1 module;
    ScanLine(module, FrameLineWithReadings(readings));
    ASSERT_EQ(module.FrameCount, 1);
    const FrameRecord& record = module.Frames(1);
    EXPECT_DOUBLE_EQ(record.Values[0], 29.5 * 1);
    EXPECT_DOUBLE_EQ(record.Values[1], 1970 - 20 * 5);
    EXPECT_DOUBLE_EQ(record.Values[8], 6.6 + 0.1 * 33);
    EXPECT_DOUBLE_EQ(record.Values[23], 0.01 * 93);
    EXPECT_EQ(record.FrameText.mid(5, 8), u"101 205 "_qs);
}

// The two characters after a group's first character are read as the number they begin with. "AB"
// reads 0, "-1" reads -1 and "5T" reads 5.
TEST(FrameScanner, FieldsThatAreNotDigitsReadAsTheirLeadingNumber)
{
    Module1 module;
    QString line = u"HIHI"_qs;
    for (int k = 0; k < 24; ++k) {
        line += u"XAB"_qs;
    }
    // Group k begins at 4 + 3k, after "HIHI", and replacing its three characters leaves the line
    // at 76.
    line.replace(4 + 3 * 7, 3, u"X-1"_qs); // channel 7
    line.replace(4 + 3 * 9, 3, u"X5T"_qs); // channel 9
    ScanLine(module, line);
    ASSERT_EQ(module.FrameCount, 1);
    const FrameRecord& record = module.Frames(1);
    // Raw 0 gives 1970 - 20 * 0 on channel 1 and 6.6 + 0.1 * 0 on channel 8.
    EXPECT_EQ(record.Values[1], 1970);
    EXPECT_EQ(record.Values[8], 6.6);
    EXPECT_EQ(record.Values[7], -2040);
    EXPECT_DOUBLE_EQ(record.Values[9], 0.5);
}

// Noise lines between frames add no records, so the ten frames take records 1 to 10 in order.
TEST(FrameScanner, NumbersFramesFromOneInInputOrderAndKeepsOlderRecords)
{
    Module1 module;
    for (int i = 1; i <= 10; ++i) {
        ScanLine(module, FrameLineWithReading(i));
        ScanLine(module, u"noise between frames"_qs);
    }
    ASSERT_EQ(module.FrameCount, 10);
    EXPECT_EQ(module.Frames(5).Values[0], 29.5 * 5);

    // Only the count is reset, so a new load writes from record 1 over the old records.
    module.FrameCount = 0; // a new load
    for (int i = 51; i <= 53; ++i) {
        ScanLine(module, FrameLineWithReading(i));
    }
    EXPECT_EQ(module.FrameCount, 3);
    EXPECT_EQ(module.Frames(1).Values[0], 29.5 * 51);
    EXPECT_EQ(module.Frames(3).Values[0], 29.5 * 53);
    // Record 4 lies past the new count of 3 and still holds the fourth frame of the first load.
    EXPECT_EQ(module.Frames(4).Values[0], 29.5 * 4); // left by the earlier load
}

// Frame i lands in record i + 1 with reading i % 100. Record 250 is i = 249, reading 49; record
// 101 is i = 100, reading 0; record 100 is i = 99, reading 99.
TEST(FrameScanner, KeepsEveryFrameOfALoadBeyondAHundred)
{
    Module1 module;
    for (int i = 0; i < 250; ++i) {
        ScanLine(module, FrameLineWithReading(i % 100));
    }
    EXPECT_EQ(module.FrameCount, 250);
    EXPECT_EQ(module.Frames(250).Values[0], 29.5 * 49);
    EXPECT_EQ(module.Frames(101).Values[0], 0);
    EXPECT_EQ(module.Frames(100).Values[0], 29.5 * 99);
}

TEST(LineNormaliser, AgreesWithOneCharacterAtATimeOverMixedText)
{
    // The block path takes eight ASCII units at a time; lines mixing every kind of
    // character at every offset must come out as the plain definition gives them.
    QStringList characters;
    // The pool mixes blanks, digits, ASCII letters and the characters beside them ({ } ` @), a
    // tab, Latin-1 letters, a no-break space and a Cyrillic letter.
    for (QChar c : u"hiHI 0123456789azAZ{}`@ \t\u00F8\u00D8\u00DF\u00E4\u00FF\u00A0\u0416"_qs) {
        characters << QString(c);
    }
    // A full surrogate pair, then a lone high and a lone low surrogate that the reference below
    // leaves to the one-unit branch.
    characters << u"\U00010428"_qs << QString(QChar(0xD800)) << QString(QChar(0xDC28));
    // An xorshift generator with a fixed seed, so every run tests the same 20000 lines.
    std::uint64_t state = 88172645463325252u;
    for (int line = 0; line < 20000; ++line) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        QString raw;
        // Lengths run from 0 to 89, so empty lines and lines ending at every offset within an
        // eight-unit block all occur.
        const int length = int(state % 90);
        for (int i = 0; i < length; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            raw += characters[qsizetype(state % std::uint64_t(characters.size()))];
        }

        // The reference: a valid surrogate pair is upper-cased as one code point, a U+0020 is
        // dropped, and any other unit is upper-cased, with U+00D8 then replaced by '0'. That
        // covers both ø and Ø.
        QString expected;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw[i];
            if (c.isHighSurrogate() && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
                const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, raw[i + 1]));
                expected += QString::fromUcs4(&upper, 1);
                ++i;
            } else if (c != u' ') {
                const QChar upper = c.toUpper();
                expected += upper == u'\u00D8' ? QChar(u'0') : upper;
            }
        }
        // NormaliseLine writes into a caller's buffer and returns how many UTF-16 units it wrote;
        // only those are compared.
        std::vector<char16_t> out(std::size_t(raw.size()) + 1);
        const qsizetype written = NormaliseLine(raw, out.data());
        ASSERT_EQ(QString::fromUtf16(out.data(), written), expected) << line;
    }
}
