// SPDX-License-Identifier: GPL-3.0-or-later
// The log reader keeps only the start of a long line, and cuts the log into chunks: it must
// find exactly the frames that reading the whole log and scanning each line would.

#include "decoding/FrameScanner.h"
#include "loading/LogReader.h"

#include "../support/FrameLines.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype ReadChunk = qsizetype(1) << 18;

// The whole rule: the log decoded at once, cut at every line end, each line scanned.
Module1 scanWhole(const QString& text, bool join)
{
    Module1 module;
    module.JoinSplitFrames = join;
    BeginScan(module);
    // A trailing line end leaves no last line: scanning an empty one instead changes nothing.
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
            ScanLine(module, QStringView(text).mid(lineStart, i - lineStart));
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') {
                ++i;
            }
            lineStart = i + 1;
        }
    }
    EndScan(module);
    return module;
}

void expectSameFrames(const Module1& read, const Module1& whole)
{
    ASSERT_EQ(read.FrameCount, whole.FrameCount);
    for (int i = 1; i <= whole.FrameCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.Frames(i).FrameText, whole.Frames(i).FrameText);
        EXPECT_EQ(read.Frames(i).Values, whole.Frames(i).Values);
    }
}

// A random line from pieces that matter to the rule: frame starts and groups, blanks (long
// runs too), letters that upper-case into "H" and "I", slashed zeros, characters outside
// the Basic Multilingual Plane, and noise.
QString randomLine(QRandomGenerator& random)
{
    static const QString pieces[] = {
        u"HI HI"_qs,       u"hihi"_qs,   u" "_qs,          u"101 "_qs,
        u"1\u00F82 "_qs,   u"\u0131"_qs, u"\U00010428"_qs, u"\u00DF"_qs,
        u"QST de W1AW"_qs, u"7"_qs,      u"\t"_qs,         u"9"_qs,
    };
    QString line;
    const int count = int(random.bounded(40));
    for (int i = 0; i < count; ++i) {
        line += pieces[random.bounded(int(std::size(pieces)))];
    }
    if (random.bounded(8) == 0) {
        line.insert(int(random.bounded(line.size() + 1)), QString(random.bounded(ReadChunk), u' '));
    }
    return line;
}

class LongLines : public testing::Test {
protected:
    void expectTheWholeRule(const QString& text)
    {
        const QString path = directory.filePath(u"log.txt"_qs);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        for (const bool join : {false, true}) {
            SCOPED_TRACE(join ? "joining" : "not joining");
            Module1 read;
            read.JoinSplitFrames = join;
            QString error;
            ASSERT_TRUE(ScanLogFile(read, path, error)) << error.toStdString();
            expectSameFrames(read, scanWhole(text, join));
        }
    }

    QTemporaryDir directory;
};

} // namespace

TEST_F(LongLines, AFrameSpreadOverMegabytesOfBlanksIsFound)
{
    const QString frame = FrameLineWithReading(42);
    const QString blanks(3 * ReadChunk, u' ');
    const QString text = u"noise\r\n"_qs + frame.left(7) + blanks + frame.mid(7) + u"\r\n"_qs +
                         frame + blanks + u"x\r\n"_qs + frame;
    expectTheWholeRule(text);
    Module1 module;
    QString error;
    ASSERT_TRUE(ScanLogFile(module, directory.filePath(u"log.txt"_qs), error));
    EXPECT_EQ(module.FrameCount, 2);
}

TEST_F(LongLines, RandomLogsGiveTheFramesOfTheWholeRule)
{
    QRandomGenerator random(7);
    static const QString lineEnds[] = {u"\r\n"_qs, u"\r"_qs, u"\n"_qs};
    for (int log = 0; log < 12; ++log) {
        SCOPED_TRACE(log);
        QString text;
        for (int line = 0; line < 60; ++line) {
            const int kind = int(random.bounded(5));
            if (kind == 0) {
                text += FrameLineWithReading(int(random.bounded(100)));
            } else if (kind == 1) {
                // Running text: a frame with its row digits, wrapped at some point.
                QString frame = BeaconFrameFrom(int(random.bounded(100)));
                frame.insert(int(random.bounded(frame.size())), lineEnds[random.bounded(3)]);
                text += frame;
            } else {
                text += randomLine(random);
            }
            text += lineEnds[random.bounded(3)];
        }
        expectTheWholeRule(text);
    }
}

TEST_F(LongLines, AFourByteCharacterCutByTheReadChunkStaysWhole)
{
    // "𐐨" (4 bytes in UTF-8) placed so that the chunk boundary falls after each of its
    // first three bytes; after it, a frame whose slashed zeros are UTF-8 too: a character
    // cut wrongly would make the log read as Windows-1252, and the frame too long.
    QByteArray utf8Frame = FrameLineWithReading(40).toUtf8();
    utf8Frame.replace("40", "4\xC3\x98");
    for (qsizetype cut = 1; cut <= 3; ++cut) {
        SCOPED_TRACE(cut);
        QByteArray bytes(ReadChunk - cut, 'x');
        bytes += "\xF0\x90\x90\xA8\r\n" + utf8Frame + "\r\n\xF0\x90\x90\xA8";
        const QString path = directory.filePath(u"cut.txt"_qs);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        Module1 module;
        QString error;
        ASSERT_TRUE(ScanLogFile(module, path, error));
        ASSERT_EQ(module.FrameCount, 1);
        EXPECT_DOUBLE_EQ(module.Frames(1).Values[0], 29.5 * 40);
        EXPECT_EQ(module.CurrentLine, u"\U00010400"_qs); // the last line, upper-cased whole
    }
}

TEST_F(LongLines, ASurrogatePairCutByTheReadChunkIsUpperCasedWhole)
{
    // UTF-16: the chunk boundary falls between the two halves of "𐐨" in a line that the
    // boundary cuts.
    const QString text = QString(ReadChunk / 2 - 5, u'x') + u"\r\nab\U00010428"_qs;
    QByteArray bytes = "\xFF\xFE";
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    const QString path = directory.filePath(u"utf16.txt"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    Module1 module;
    QString error;
    ASSERT_TRUE(ScanLogFile(module, path, error));
    EXPECT_EQ(module.CurrentLine, u"AB\U00010400"_qs);
}
