// SPDX-License-Identifier: GPL-3.0-or-later
// Lines are passed over on their bytes, before any decoding, when they cannot be frames:
// the scan must still find exactly what scanning every decoded line finds.

#include "loading/LineByteFilter.h"
#include "decoding/FrameScanner.h"
#include "loading/LineFeeder.h"
#include "loading/Windows1252.h"

#include "../support/FrameLines.h"

#include <QChar>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Every character that upper-cases into "H" or "I", such as the dotless "ı".
QStringList lettersOfHihi()
{
    QStringList letters;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t upper = QChar::toUpper(c);
        if ((upper == U'H' || upper == U'I') && !(c >= 0xD800 && c <= 0xDFFF)) {
            letters << QString::fromUcs4(&c, 1);
        }
    }
    return letters;
}

// Pieces of text that lines are made of: near-frames, the letters of "HIHI" in every form,
// blanks and the characters that normalisation treats apart.
QStringList pieces()
{
    QStringList list = lettersOfHihi();
    list << u" "_qs << u"  "_qs << u"\t"_qs << u"\u00A0"_qs << u"0"_qs << u"7"_qs << u"12"_qs
         << u"\u00D8"_qs << u"\u00F8"_qs << u"\u00DF"_qs << u"\u0130"_qs << u"\U00010428"_qs
         << u"HI HI"_qs << u"hi hi"_qs << u"h\u0131hi"_qs << u"HIH1"_qs << u"\uFEFF"_qs << u"x"_qs
         << u"\u20AC"_qs << FrameLineWithReading(42) << FrameLineWithReading(7).toLower()
         << FrameLineWithReading(5).mid(0, 40) << FrameLineWithReading(9).mid(40);
    return list;
}

QString randomLine(QRandomGenerator& random, const QStringList& from)
{
    QString line;
    const int count = int(random.bounded(6));
    for (int i = 0; i < count; ++i) {
        line += from[int(random.bounded(from.size()))];
    }
    if (random.bounded(4) == 0) {
        // Near a frame's length: a frame with a piece cut out or added.
        QString frame = FrameLineWithReading(int(random.bounded(100)));
        frame.insert(int(random.bounded(frame.size() + 1)), line);
        frame.remove(int(random.bounded(frame.size())), int(random.bounded(3)));
        line = frame;
    }
    return line;
}

QByteArray randomWindows1252Line(QRandomGenerator& random)
{
    static const QByteArrayList bytes = {"H",    "h",    "I",    "i",    " ",  "\xD8", "\xF8",
                                         "\x81", "\xCC", "\xEC", "\xFF", "\t", "5",    "HI HI"};
    QByteArray line = FrameLineWithReading(int(random.bounded(100))).toLatin1();
    line.truncate(int(random.bounded(line.size() + 1)));
    const int count = int(random.bounded(8));
    for (int i = 0; i < count; ++i) {
        line.insert(int(random.bounded(line.size() + 1)), bytes[int(random.bounded(bytes.size()))]);
    }
    return line;
}

void expectSameScan(const Module1& fast, const Module1& full, bool join)
{
    ASSERT_EQ(fast.FrameCount, full.FrameCount);
    for (int j = 1; j <= full.FrameCount; ++j) {
        EXPECT_EQ(fast.Frames(j).FrameText, full.Frames(j).FrameText);
        EXPECT_EQ(fast.Frames(j).Values, full.Frames(j).Values);
    }
    if (!join) { // in running text, CurrentLine holds the last frame's line, if any
        EXPECT_EQ(fast.CurrentLine, full.CurrentLine);
    }
}

QString decoded(QByteArrayView bytes, ByteDecoding encoding)
{
    QString text;
    if (encoding == ByteDecoding::Windows1252) {
        AppendDecodedWindows1252(text, bytes);
        return text;
    }
    // As the log reader decodes: a byte-order mark inside the log is a character.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The log fed as bytes in pieces cut at the given character boundaries, against the decoded
// log fed as text in the same pieces, every line scanned.
void expectBytesScanLikeText(const QByteArray& bytes, const QList<qsizetype>& boundaries,
                             ByteDecoding encoding, bool join)
{
    Module1 full;
    full.JoinSplitFrames = join;
    BeginScan(full);
    LineFeeder byText(full, encoding);
    qsizetype textFrom = 0;
    const QString text = decoded(bytes, encoding);
    for (const qsizetype to : boundaries) {
        const qsizetype textTo = decoded(QByteArrayView(bytes).first(to), encoding).size();
        byText.feedText(QStringView(text).sliced(textFrom, textTo - textFrom));
        textFrom = textTo;
    }
    byText.feedText(QStringView(text).sliced(textFrom));
    byText.finish();

    Module1 fast;
    fast.JoinSplitFrames = join;
    BeginScan(fast);
    LineFeeder byBytes(fast, encoding);
    qsizetype from = 0;
    for (const qsizetype to : boundaries) {
        byBytes.feed(QByteArrayView(bytes).sliced(from, to - from));
        from = to;
    }
    byBytes.feed(QByteArrayView(bytes).sliced(from));
    byBytes.finish();
    expectSameScan(fast, full, join);
}

const char* const LineEnds[] = {"\r\n", "\n", "\r"};

} // namespace

TEST(LineByteFilter, PassesOverOnlyLinesThatTheScanPassesOver)
{
    QRandomGenerator random(1010);
    const QStringList from = pieces();
    for (int round = 0; round < 20000; ++round) {
        const QString line = randomLine(random, from);
        const QByteArray utf8 = line.toUtf8();
        QByteArray windows1252 = randomWindows1252Line(random);
        QString decoded1252;
        AppendDecodedWindows1252(decoded1252, windows1252);
        for (const auto& [bytes, text] :
             {std::pair{utf8, line}, std::pair{windows1252, decoded1252}}) {
            if (LineMayMatter(bytes)) {
                continue;
            }
            SCOPED_TRACE(qPrintable(text));
            Module1 module;
            BeginScan(module);
            ScanLine(module, text);
            EXPECT_EQ(module.FrameCount, 0);
        }
    }
}

TEST(LineByteFilter, LeavesEveryLetterOfHihiToTheScan)
{
    // A frame spelled with each letter that upper-cases into "H" or "I", in every place of
    // "HIHI".
    const QString groups = FrameLineWithReading(42).mid(5);
    for (const QString& letter : lettersOfHihi()) {
        const bool isH = QChar::toUpper(letter.toUcs4()[0]) == U'H';
        for (int place = isH ? 0 : 1; place < 4; place += 2) {
            QString hihi = u"HIHI"_qs;
            hihi.replace(place, 1, letter);
            SCOPED_TRACE(qPrintable(hihi));
            EXPECT_TRUE(LineMayMatter((hihi + groups).toUtf8()));
        }
    }
}

TEST(LineByteFilter, BytesFedInPiecesFindWhatTheDecodedLinesFind)
{
    QRandomGenerator random(77);
    const QStringList from = pieces();
    for (int round = 0; round < 3000; ++round) {
        const bool join = round % 2 == 0;
        const bool utf8 = round % 4 < 2;
        QByteArray bytes;
        QList<qsizetype> characterEnds; // where pieces may be cut
        const int lines = int(random.bounded(12));
        for (int i = 0; i < lines; ++i) {
            QByteArray line;
            if (utf8) {
                const QString text = randomLine(random, from);
                for (const char32_t c : text.toUcs4()) {
                    line += QString::fromUcs4(&c, 1).toUtf8();
                    characterEnds << bytes.size() + line.size(); // a cut between characters
                }
            } else {
                line = randomWindows1252Line(random);
                for (qsizetype b = 1; b <= line.size(); ++b) {
                    characterEnds << bytes.size() + b;
                }
            }
            bytes += line;
            if (i + 1 < lines || random.bounded(2) == 0) {
                const QByteArray end = LineEnds[random.bounded(3)];
                for (qsizetype b = 1; b <= end.size(); ++b) {
                    characterEnds << bytes.size() + b;
                }
                bytes += end;
            }
        }
        QList<qsizetype> boundaries;
        for (const qsizetype at : characterEnds) {
            if (at < bytes.size() && random.bounded(30) == 0) {
                boundaries << at;
            }
        }
        SCOPED_TRACE(bytes.toPercentEncoding().constData());
        expectBytesScanLikeText(bytes, boundaries,
                                utf8 ? ByteDecoding::Utf8 : ByteDecoding::Windows1252, join);
        if (HasFailure()) {
            return;
        }
    }
}

TEST(LineByteFilter, RunningTextInBytesFindsWhatTheDecodedTextFinds)
{
    // Frames as a CW decoder program prints them and as an operator copies them: wrapped
    // anywhere, in either case, with slashed zeros, misheard groups and noise between.
    QRandomGenerator random(2525);
    const QStringList noise = {u"E"_qs, u"T 5"_qs,           u"HI"_qs, u"hi hi"_qs, u"HIHI"_qs,
                               u"H"_qs, u"\u00E9t\u00E9"_qs, u"  "_qs};
    for (int round = 0; round < 400; ++round) {
        const bool utf8 = round % 2 == 0;
        QString text;
        const int frames = int(random.bounded(6));
        for (int n = 0; n < frames; ++n) {
            QString frame = BeaconFrameFrom(int(random.bounded(100)));
            if (random.bounded(4) == 0) {
                // A misheard digit: a group off its row digit, or a digit that is none.
                frame[int(6 + random.bounded(frame.size() - 6))] = random.bounded(2) ? u'7' : u'x';
            }
            if (random.bounded(3) == 0) {
                frame = frame.toLower();
            }
            if (random.bounded(3) == 0) {
                frame.replace(u'0', random.bounded(2) ? u'\u00D8' : u'\u00F8');
            }
            text += frame + u' ' + noise[int(random.bounded(noise.size()))] + u' ';
        }
        QByteArray bytes;
        QList<qsizetype> boundaries;
        const int width = int(1 + random.bounded(90));
        for (qsizetype i = 0; i < text.size(); i += width) {
            QString line = text.mid(i, width);
            if (random.bounded(8) == 0) {
                line = FrameLineWithReading(int(random.bounded(100))); // a frame line too
            }
            bytes += utf8 ? line.toUtf8() : line.toLatin1();
            if (random.bounded(5) == 0) {
                boundaries << bytes.size(); // a piece ends with the line
            }
            bytes += LineEnds[random.bounded(3)];
        }
        SCOPED_TRACE(bytes.toPercentEncoding().constData());
        expectBytesScanLikeText(bytes, boundaries,
                                utf8 ? ByteDecoding::Utf8 : ByteDecoding::Windows1252, true);
        if (HasFailure()) {
            return;
        }
    }
}
