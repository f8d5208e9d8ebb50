// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BeaconLog.h"

#include <gtest/gtest.h>

namespace {

HeardFrame FrameWithGroups(const std::array<int, 24>& groups)
{
    HeardFrame frame;
    for (int g = 0; g < 24; ++g) {
        // Each three-digit group fills three consecutive digits as hundreds, tens and units, so
        // group 24 (650) lands as 6, 5, 0 in digits 69 to 71.
        frame.digits[std::size_t(g * 3)] = static_cast<signed char>(groups[std::size_t(g)] / 100);
        frame.digits[std::size_t(g * 3 + 1)] =
            static_cast<signed char>(groups[std::size_t(g)] / 10 % 10);
        frame.digits[std::size_t(g * 3 + 2)] =
            static_cast<signed char>(groups[std::size_t(g)] % 10);
    }
    // With the partial digits equal to the whole ones, a complete frame has nothing heard in part
    // to report.
    frame.partialDigits = frame.digits;
    // 3723.6 s is written as 1:02:03: the fraction is dropped, not rounded up to :04.
    frame.startSeconds = 3723.6;
    frame.toneHz = 812.4;
    // These values appear rounded in the comment line: 812 Hz, 20.0 wpm and -9.5 dB.
    frame.wordsPerMinute = 19.96;
    frame.snrDb2500 = -9.54;
    return frame;
}

// The last group, 650, is the calibration group and lies inside 649-651, so the default frame
// carries no range note.
constexpr std::array<int, 24> Groups = {101, 102, 103, 104, 205, 206, 207, 208, 309, 310, 311, 312,
                                        413, 414, 415, 416, 517, 518, 519, 520, 621, 622, 623, 650};

TEST(BeaconLog, HeaderNamesKelvoryItsVersionAndTheRecording)
{
    EXPECT_EQ(BeaconLogHeader(QStringLiteral("/home/op/pass1.wav")),
              QByteArray("# Kelvory " KELVORY_VERSION " beacon log of pass1.wav\n"));
    // A header needs the leading "# " and a version made of digits and dots; a missing version or
    // a letter in it fails the check.
    const struct Case {
        const char* line;
        bool header;
    } cases[] = {
        {"# Kelvory 0.9 beacon log of pass1.wav", true},
        {"# Kelvory 12.3.4 beacon log of standard input", true},
        {"# Kelvory beacon log of pass1.wav", false},
        {"# Kelvory 0.9x beacon log of pass1.wav", false},
        {"Kelvory 0.9 beacon log of pass1.wav", false},
        {"HI HI 101 102", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBeaconLogHeader(QByteArrayView(c.line)), c.header) << c.line;
    }
}

TEST(BeaconLog, CompleteFrameGetsItsCommentAndItsFrameLine)
{
    EXPECT_EQ(BeaconLogLines(FrameWithGroups(Groups)),
              QByteArray("# 1:02:03 tone 812 Hz, 20.0 wpm, SNR -9.5 dB in 2500 Hz\n"
                         "HI HI 101 102 103 104 205 206 207 208 309 310 311 312 413 414 415 416 "
                         "517 518 519 520 621 622 623 650\n"));
    // With a start time given, the frame's offset is added to it: 04:00:00 UTC plus 3723.6 s is
    // written as 05:02:03 UTC.
    const QDateTime start(QDate(2026, 12, 13), QTime(4, 0, 0), Qt::UTC);
    EXPECT_TRUE(BeaconLogLines(FrameWithGroups(Groups), start)
                    .startsWith("# 2026-12-13 05:02:03 UTC tone 812 Hz"));
}

TEST(BeaconLog, CalibrationOutsideItsRangeIsNoted)
{
    const struct Case {
        int calibration;
        bool noted;
    } cases[] = {{648, true}, {649, false}, {651, false}, {652, true}};
    for (const Case& c : cases) {
        std::array<int, 24> groups = Groups;
        groups[23] = c.calibration;
        const QByteArray lines = BeaconLogLines(FrameWithGroups(groups));
        EXPECT_EQ(lines.contains("calibration group " + QByteArray::number(c.calibration) +
                                 " outside 649-651"),
                  c.noted)
            << c.calibration;
    }
}

TEST(BeaconLog, FrameInPartGetsItsPartialLineWhenAValueIsSureOnItsOwn)
{
    const QByteArray comment =
        "# 1:02:03 tone 812 Hz, 20.0 wpm, SNR -9.5 dB in 2500 Hz, heard in part: 101 1?2 103 104 "
        "205 206 207 208 309 310 311 312 413 414 415 416 517 518 519 520 621 622 623 65?\n";
    HeardFrame frame = FrameWithGroups(Groups);
    // Unknown whole digits show as '?' in the comment: digit 4 is the tens of group 2 (1?2), and
    // the last digit is the units of 650 (65?).
    frame.digits[4] = -1;
    frame.digits.back() = -1;
    frame.partialDigits.fill(-1);
    // Values are known where both last digits are: not from a row digit or one digit alone.
    frame.partialDigits[0] = 1;
    frame.partialDigits[5] = 2;
    frame.partialDigits[9] = 1;
    frame.partialDigits[8] = 3;
    EXPECT_EQ(BeaconLogLines(frame), comment);
    frame.partialDigits[7] = 0;
    frame.partialDigits[70] = 5;
    frame.partialDigits[71] = 0;
    const QByteArray lines = BeaconLogLines(frame);
    EXPECT_EQ(lines, comment +
                         "HI HI 1?? ??2 ?03 1?? ??? ??? ??? ??? ??? ??? ??? ??? ??? ??? ??? ??? "
                         "??? ??? ??? ??? ??? ??? ??? ?50\n");
    // A reader that joins frames over lines finds them from "HI HI" on: never in a comment.
    EXPECT_FALSE(lines.first(comment.size()).contains("HI"));
}

TEST(BeaconLog, KnowsEveryLineItWritesAndNoOther)
{
    // Losing digit 4 in both arrays makes this frame write the heard-in-part form of the comment.
    HeardFrame inPart = FrameWithGroups(Groups);
    inPart.digits[4] = -1;
    inPart.partialDigits[4] = -1;
    std::array<int, 24> outOfRange = Groups;
    // 612 is far outside 649-651, so this frame adds the calibration note, which must also count
    // as a log line.
    outOfRange[23] = 612;
    const QDateTime start(QDate(2026, 12, 13), QTime(4, 0, 0), Qt::UTC);
    QByteArray written = BeaconLogLines(FrameWithGroups(Groups)) +
                         BeaconLogLines(FrameWithGroups(Groups), start) + BeaconLogLines(inPart) +
                         BeaconLogLines(FrameWithGroups(outOfRange));
    // Without the trailing newline the split yields no empty last piece, and an empty line is
    // rejected below.
    written.chop(1);
    for (const QByteArray& line : written.split('\n')) {
        EXPECT_TRUE(IsBeaconLogLine(line)) << line.constData();
    }
    // None of these lines are ones the log writes: a lowercase or wrongly sized frame, extra text,
    // an unknown comment ending, or the header, which has its own check.
    const char* others[] = {
        "",
        "# my notes: a good pass",
        "HI HI 101 102 103",
        "hi hi 101 102 103 104 205 206 207 208 309 310 311 312 413 414 415 416 517 518 519 520 "
        "621 622 623 650",
        "HI HI 101 102 103 104 205 206 207 208 309 310 311 312 413 414 415 416 517 518 519 520 "
        "621 622 623 650 and more",
        "# 1:02:03 tone 812 Hz, 20.0 wpm, SNR -9.5 dB in 2500 Hz, a fine frame",
        "# Kelvory 0.9 beacon log of pass1.wav",
    };
    for (const char* line : others) {
        EXPECT_FALSE(IsBeaconLogLine(QByteArrayView(line))) << line;
    }
}

} // namespace
