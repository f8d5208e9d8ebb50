// SPDX-License-Identifier: GPL-3.0-or-later
// A beacon log with partial frames, and one copied by ear, read on every path a log takes:
// a file, a stream cut anywhere, the input box; with and without Join Split Frames.
#include "loading/LogReader.h"
#include "loading/LogStream.h"
#include "loading/TypedText.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString fixturePath = QStringLiteral(KELVORY_FIXTURES "/pass-partial-frames.log");

// The text of a frame: its first twelve groups and the other twelve.
QString frameText(const char* first, const char* second)
{
    return u"HIHI "_qs + QLatin1String(first) + u' ' + QLatin1String(second);
}

// What the fixture's frame lines show with partial frames counted: the line of no value
// heard is none of them.
const QStringList partialFrameTexts{
    frameText("141 162 188 171 295 234 257 254 372 369 393 358",
              "456 447 461 452 549 521 557 563 667 624 609 650"),
    frameText("142 163 187 171 295 233 257 256 372 369 393 358",
              "455 44? 460 451 548 521 557 563 668 624 609 650"),
    frameText("140 165 186 172 294 234 258 255 373 370 393 357",
              "455 446 459 451 548 522 556 562 667 625 650 6??"),
    frameText("141 1?5 187 171 295 234 257 25? 372 369 393 358",
              "456 447 461 452 549 521 557 563 667 624 609 650"),
    frameText("139 160 189 170 296 235 256 253 371 368 392 359",
              "457 448 462 453 550 520 558 564 666 623 610 650"),
};
// Without the option a line with "?" is no frame: the two complete frames and the hand copy.
constexpr int FrameLinesInFixture = 3;

QStringList frameTexts(const Module1& module)
{
    QStringList texts;
    for (int j = 1; j <= module.FrameCount; ++j) {
        texts << module.Frames(j).FrameText;
    }
    return texts;
}

QByteArray fixtureBytes()
{
    QFile file(fixturePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

Module1 options(bool partial, bool join)
{
    Module1 module;
    module.PartialFrames = partial;
    module.JoinSplitFrames = join;
    return module;
}

} // namespace

TEST(PartialFrameReading, EveryPathCountsTheSameFrames)
{
    const QByteArray bytes = fixtureBytes();
    const QString text = QString::fromUtf8(bytes);
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "joined" : "lines");
        for (const bool partial : {false, true}) {
            SCOPED_TRACE(partial ? "partial frames" : "complete frames");
            const int frames = partial ? int(partialFrameTexts.size()) : FrameLinesInFixture;

            Module1 file = options(partial, join);
            QString error;
            ASSERT_TRUE(ScanLogFile(file, fixturePath, error)) << error.toStdString();
            EXPECT_EQ(file.FrameCount, frames);
            if (partial) {
                EXPECT_EQ(frameTexts(file), partialFrameTexts);
            }

            Module1 typed = options(partial, join);
            ScanTypedText(typed, QString(text).replace(u"\n"_qs, u"\r\n"_qs));
            EXPECT_EQ(frameTexts(typed), frameTexts(file));

            for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
                Module1 streamed = options(partial, join);
                LogStream stream(streamed);
                stream.feed(QByteArrayView(bytes).first(cut));
                stream.feed(QByteArrayView(bytes).sliced(cut));
                stream.finish();
                ASSERT_EQ(frameTexts(streamed), frameTexts(file)) << "cut at " << cut;
                for (int j = 1; j <= streamed.FrameCount; ++j) {
                    ASSERT_EQ(streamed.Frames(j).Unknown, file.Frames(j).Unknown) << j;
                }
            }
        }
    }
}
