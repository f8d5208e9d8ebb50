// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LogReader.h"

#include "../support/FrameLines.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(KELVORY_FIXTURES "/") + QLatin1String(name);
}

struct FixtureCase {
    const char* file;
    int frames;
    double firstSolarArray; // channel 0 of frame 1
    double firstPanel;      // channel 1 of frame 1
};

constexpr FixtureCase fixtureCases[] = {
    {"pass-17-frames.log", 17, 2153.5, 610},
    {"pass-cr-only.log", 2, 2153.5, 610},
    {"pass-utf8-slashed-zero.log", 1, 0, 1770},
    {"pass-cp1252-slashed-zero.log", 1, 0, 1770},
    {"pass-utf16le.log", 1, 29.5 * 76, 1970 - 20 * 71},
};

class LogFiles : public testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = directory.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    int framesIn(const QByteArray& bytes)
    {
        Module1 module;
        QString error;
        EXPECT_TRUE(ScanLogFile(module, write("log.txt", bytes), error)) << error.toStdString();
        return module.FrameCount;
    }

    QTemporaryDir directory;
};

} // namespace

TEST(LogReader, FindsTheFramesOfEachFixture)
{
    for (const FixtureCase& c : fixtureCases) {
        SCOPED_TRACE(c.file);
        Module1 module;
        QString error;
        ASSERT_TRUE(ScanLogFile(module, fixture(c.file), error)) << error.toStdString();
        EXPECT_EQ(module.FrameCount, c.frames);
        EXPECT_DOUBLE_EQ(module.Frames(1).Values[0], c.firstSolarArray);
        EXPECT_DOUBLE_EQ(module.Frames(1).Values[1], c.firstPanel);
    }
}

TEST(LogReader, KeepsTheFramesInFileOrder)
{
    Module1 module;
    QString error;
    ASSERT_TRUE(ScanLogFile(module, fixture("pass-17-frames.log"), error));
    for (int i = 1; i <= 17; ++i) {
        EXPECT_DOUBLE_EQ(module.Frames(i).Values[0], 29.5 * ((73 + i - 1) % 100)) << i;
    }
}

TEST_F(LogFiles, EndsLinesAtCrLfAtCrAndAtLf)
{
    const QByteArray frame = FrameLineWithReading(42).toLatin1();
    EXPECT_EQ(framesIn(frame + "\n" + frame + "\n"), 2);
    EXPECT_EQ(framesIn(frame + "\r\n" + frame + "\r" + frame + "\n" + frame), 4);
    EXPECT_EQ(framesIn(frame + "\n\r" + frame), 2); // LF, then CR: two line ends
    EXPECT_EQ(framesIn(frame), 1);                  // no line end at all
    EXPECT_EQ(framesIn(QByteArray()), 0);           // empty log
    EXPECT_EQ(framesIn("\r\n\r\n"), 0);
}

TEST_F(LogFiles, LinesAndCharactersCutByTheReadChunksStayWhole)
{
    constexpr qsizetype chunk = qsizetype(1) << 20;
    const QByteArray frame = FrameLineWithReading(42).toLatin1();
    QByteArray slashed = FrameLineWithReading(40).toUtf8();
    slashed.replace("40", "4\xC3\x98"); // each field "40" as "4Ø" in UTF-8

    // A CR LF split by the chunk boundary is one line end, and a frame line cut by it
    // is read whole; so is a two-byte character.
    for (const QByteArray& line : {frame, slashed}) {
        for (qsizetype offset = -3; offset <= 3; ++offset) {
            QByteArray bytes(chunk + offset - 40, 'x');
            bytes += "\r\n" + line + "\r\n" + frame;
            EXPECT_EQ(framesIn(bytes), 2) << offset;
        }
    }
}

TEST_F(LogFiles, ALogThatIsNotUtf8IsReadAsWindows1252FromTheStart)
{
    // Valid UTF-8 for the first megabyte, then a Windows-1252 slashed zero (byte 0xD8).
    const QByteArray frame = FrameLineWithReading(42).toLatin1();
    QByteArray bytes;
    while (bytes.size() < (2 << 20)) {
        bytes += frame + "\r\n";
    }
    QByteArray cp1252Frame = FrameLineWithReading(40).toLatin1();
    cp1252Frame.replace("40", "4\xD8");
    const int leading = int(bytes.size() / (frame.size() + 2));
    bytes += cp1252Frame + "\r\n";

    Module1 module;
    QString error;
    ASSERT_TRUE(ScanLogFile(module, write("cp1252.log", bytes), error));
    EXPECT_EQ(module.FrameCount, leading + 1);
    EXPECT_DOUBLE_EQ(module.Frames(leading + 1).Values[0], 29.5 * 40);
}

TEST_F(LogFiles, ByteOrderMarksChooseTheEncoding)
{
    const QString frame = FrameLineWithReading(40).replace(u"40"_qs, u"4\u00D8"_qs);
    const QByteArray utf8 = "\xEF\xBB\xBF" + frame.toUtf8() + "\r\n";
    QByteArray utf16be = "\xFE\xFF";
    for (QChar c : frame) {
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // A UTF-8 file to which a Windows-1252 program appended: the mark is left out and the
    // slashed zero is byte 0xD8.
    QByteArray markThenCp1252 = "\xEF\xBB\xBF" + FrameLineWithReading(42).toLatin1() + "\r\n";
    markThenCp1252 += frame.toLatin1() + "\r\n";
    for (const QByteArray& bytes : {utf8, utf16be}) {
        Module1 module;
        QString error;
        ASSERT_TRUE(ScanLogFile(module, write("bom.log", bytes), error));
        ASSERT_EQ(module.FrameCount, 1);
        EXPECT_DOUBLE_EQ(module.Frames(1).Values[0], 29.5 * 40);
    }
    Module1 module;
    QString error;
    ASSERT_TRUE(ScanLogFile(module, write("bom.log", markThenCp1252), error));
    ASSERT_EQ(module.FrameCount, 2);
    EXPECT_DOUBLE_EQ(module.Frames(1).Values[0], 29.5 * 42);
    EXPECT_DOUBLE_EQ(module.Frames(2).Values[0], 29.5 * 40);
}

TEST_F(LogFiles, ALogThatCannotBeReadLeavesTheFramesAsTheyWere)
{
    Module1 module;
    module.FrameCount = 3;
    module.Frames(1).FrameText = u"earlier"_qs;
    QString error;

    EXPECT_FALSE(ScanLogFile(module, directory.filePath(u"missing.txt"_qs), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ScanLogFile(module, directory.path(), error)); // a folder
    EXPECT_FALSE(error.isEmpty());
    // Read as text, a recording would give no frames and no word of why.
    const QString recording = write("pass1.txt", QByteArray("RIFF\x24\x10\0\0WAVEfmt ", 16));
    EXPECT_FALSE(ScanLogFile(module, recording, error));
    EXPECT_TRUE(error.contains(u"recording"_qs)) << error.toStdString();

    // A device that fails after its first megabyte, half way through the frames.
    class FailingDevice : public QBuffer {
    public:
        using QBuffer::QBuffer;

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            return pos() > 0 ? -1 : QBuffer::readData(data, maxSize);
        }
    };
    QByteArray bytes;
    while (bytes.size() < (3 << 20)) {
        bytes += FrameLineWithReading(42).toLatin1() + "\r\n";
    }
    FailingDevice device(&bytes);
    device.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ScanLog(module, device, error));

    EXPECT_EQ(module.FrameCount, 3);
    EXPECT_EQ(module.Frames(1).FrameText, u"earlier"_qs);
}

TEST_F(LogFiles, JoinsSplitFramesWhenAsked)
{
    QByteArray bytes = "QST\r\nHI HI 101 102 103 104\r\n";
    for (int row = 1; row < 6; ++row) {
        for (int k = 4 * row; k < 4 * row + 4; ++k) {
            // The row digit, then the reading.
            bytes += ' ' + QByteArray::number(k / 4 + 1) +
                     QByteArray::number(k + 1).rightJustified(2, '0');
        }
        bytes += row % 2 ? "\n" : "\r\n"; // any line end
    }
    const QString path = write("split.log", bytes);
    for (const bool join : {false, true}) {
        Module1 module;
        module.JoinSplitFrames = join;
        QString error;
        ASSERT_TRUE(ScanLogFile(module, path, error));
        ASSERT_EQ(module.FrameCount, join ? 1 : 0);
        if (join) {
            EXPECT_TRUE(module.Frames(1).FrameText.startsWith(u"HIHI 101 102 103 104 205 "));
            EXPECT_TRUE(module.Frames(1).FrameText.endsWith(u" 623 624"));
        }
    }
}

TEST_F(LogFiles, CanLeaveOutALastLineStillBeingWritten)
{
    const QByteArray frame = FrameLineWithReading(42).toLatin1();
    QByteArray utf8Frame = FrameLineWithReading(40).toUtf8();
    utf8Frame.replace("40", "4\xC3\x98"); // "4Ø" in UTF-8
    QByteArray utf16le = "\xFF\xFE";
    for (const char c : frame + "\r\n" + frame) {
        utf16le.append(c).append('\0');
    }
    utf16le += "\x0A"; // half a unit: no line end

    struct Case {
        const char* name;
        QByteArray bytes;
        int framesWhole;
        int framesLeaving;
        double leavingFirstValue;
    };
    const Case cases[] = {
        {"a last frame line without a line end", frame + "\r\n" + frame, 2, 1, 29.5 * 42},
        {"nothing after the last line end", frame + "\r\n" + frame + "\n", 2, 2, 29.5 * 42},
        {"a lone CR at the end", frame + "\r", 1, 1, 29.5 * 42},
        {"no line end at all", frame, 1, 0, 0},
        // The first byte of a "Ø" whose second byte is not written yet: the log stays UTF-8.
        // read whole, that byte makes the log Windows-1252, and the "Ø" two characters.
        {"half a UTF-8 character", utf8Frame + "\r\n" + frame + "\xC3", 0, 1, 29.5 * 40},
        {"UTF-16, a half unit after the last line end", utf16le, 2, 1, 29.5 * 42},
    };
    const QString path = directory.filePath(u"growing.log"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("growing.log", c.bytes);
        Module1 whole;
        Module1 leaving;
        QString error;
        ASSERT_TRUE(ScanLogFile(whole, path, error));
        ASSERT_TRUE(ScanLogFile(leaving, path, error, LogScanOptions{true}));
        EXPECT_EQ(whole.FrameCount, c.framesWhole);
        EXPECT_EQ(leaving.FrameCount, c.framesLeaving);
        if (c.framesLeaving > 0) {
            EXPECT_DOUBLE_EQ(leaving.Frames(1).Values[0], c.leavingFirstValue);
        }
    }
}

TEST_F(LogFiles, ALastLineStillBeingWrittenCompletesFramesOfRunningText)
{
    // A decoder that writes the whole pass as one line: the frame whose last digit is
    // written counts, the frame line test of the unended line waits for its end.
    const QByteArray frame = BeaconFrameFrom(12).toLatin1();
    const QString path = write("running.log", "noise\r\nE " + frame + " T " + frame.left(30));
    for (const bool join : {false, true}) {
        Module1 module;
        module.JoinSplitFrames = join;
        QString error;
        LogScanOptions leaving;
        leaving.leaveUnterminatedLastLine = true;
        ASSERT_TRUE(ScanLogFile(module, path, error, leaving));
        ASSERT_EQ(module.FrameCount, join ? 1 : 0);
    }
    // An unended line that would pass the frame test is no frame yet.
    write("running.log", FrameLineWithReading(5).toLatin1());
    Module1 module;
    module.JoinSplitFrames = true;
    QString error;
    ASSERT_TRUE(ScanLogFile(module, path, error, LogScanOptions{true}));
    EXPECT_EQ(module.FrameCount, 0);
}

namespace {

// count frame lines, each with its own readings from first on, slashed zeros as "Ø" in
// the given encoding when there is one.
QByteArray frameLines(int first, int count, const char* slashedZero = nullptr)
{
    QByteArray bytes;
    for (int n = first; n < first + count; ++n) {
        std::array<int, 24> readings;
        readings.fill(n % 100);
        readings[0] = n / 100 % 100;
        readings[1] = n / 10000 % 100;
        QByteArray line = FrameLineWithReadings(readings).toLatin1();
        if (slashedZero != nullptr) {
            line.replace('0', slashedZero);
        }
        bytes += line + "\r\n";
    }
    return bytes;
}

QStringList frameTexts(Module1& module)
{
    QStringList texts;
    for (int j = 1; j <= module.FrameCount; ++j) {
        texts << module.Frames(j).FrameText;
    }
    module.FrameCount = 0;
    return texts;
}

QStringList framesOfWholeLog(QByteArray bytes, bool join)
{
    Module1 module;
    module.JoinSplitFrames = join;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_TRUE(ScanLog(module, device, error)) << error.toStdString();
    return frameTexts(module);
}

// The frames that ScanLogInParts hands on, through an outlet that holds and drops them as
// kelvory-csv does, up to 10 of them.
constexpr int HeldAtMost = 10;

QStringList framesInParts(QByteArray bytes, bool join)
{
    Module1 module;
    module.JoinSplitFrames = join;
    QStringList taken;
    QStringList held;
    FrameOutlet outlet;
    outlet.take = [&] {
        taken += held + frameTexts(module);
        held.clear();
        return true;
    };
    outlet.hold = [&] {
        held += frameTexts(module);
        return true;
    };
    outlet.dropHeld = [&] {
        held.clear();
    };
    outlet.holdsAtMost = HeldAtMost;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_TRUE(ScanLogInParts(module, device, outlet, error)) << error.toStdString();
    EXPECT_TRUE(held.isEmpty());
    return taken;
}

} // namespace

TEST(LogReader, ReadingInPartsHandsOnEachFrameOnceAsTheWholeLogReads)
{
    const char* utf8Zero = "\xC3\x98";
    const char* cp1252Zero = "\xD8";
    // A line longer than a read chunk between frames: the frames of the ASCII start are
    // handed on before the first byte outside ASCII is read.
    const QByteArray longLine = QByteArray(300 * 1000, 'x') + "\r\n";
    const QByteArray asciiStart = frameLines(0, 20) + longLine + frameLines(20, 20);
    // Lines of "€" between frames: the chunk boundary where the reading looks ahead cuts
    // a character.
    const QByteArray longUtf8Line = QByteArray("\xE2\x82\xAC").repeated(100 * 1000) + "\r\n";
    QByteArray manyUtf8;
    for (int part = 0; part < 3 * HeldAtMost; part += HeldAtMost) {
        manyUtf8 += frameLines(part, HeldAtMost, utf8Zero) + longUtf8Line;
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"ASCII", asciiStart},
        {"UTF-8 after the ASCII start", asciiStart + frameLines(40, 10, utf8Zero)},
        {"Windows-1252 chunks after the first UTF-8 character",
         asciiStart + frameLines(40, 10, utf8Zero) + longLine + frameLines(50, 10, cp1252Zero) +
             frameLines(60, 10)},
        {"Windows-1252 from the first byte outside ASCII",
         asciiStart + frameLines(40, 10, cp1252Zero)},
        {"a UTF-8 character cut short at the end",
         asciiStart + frameLines(40, 10, utf8Zero) + "\xC3"},
        {"more frames than are held, UTF-8 to the end", manyUtf8},
        {"more frames than are held, then Windows-1252", manyUtf8 + frameLines(0, 1, cp1252Zero)},
    };
    for (const Case& c : cases) {
        for (const bool join : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (join ? ", joined" : ""));
            const QStringList whole = framesOfWholeLog(c.bytes, join);
            EXPECT_FALSE(whole.isEmpty());
            EXPECT_EQ(framesInParts(c.bytes, join).join(u'\n').toStdString(),
                      whole.join(u'\n').toStdString());
        }
    }
}
