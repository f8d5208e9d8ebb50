// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/ListenSession.h"

#include "BeaconSynth.h"
#include "listening/KeptAudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

sf_count_t FramesIn(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        return -1;
    }
    sf_close(file);
    return info.frames;
}

const QDateTime Start = QDateTime(QDate(2026, 12, 13), QTime(4, 5, 6), Qt::UTC);

} // namespace

// A listening never replaces a file: a log or an audio file already under the name of the
// second makes it take the next free name, and what was there stays as it was.
TEST(ListenSessionTest, TakenNamesAreKeptAndPassedOver)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir dir(folder.path());
    const struct Case {
        const char* name;
        QStringList taken;
        QString expectedStem;
    } cases[] = {
        {"free", {}, u"ao7-20261213-040506"_qs},
        {"log taken", {u"ao7-20261213-040506.txt"_qs}, u"ao7-20261213-040506-2"_qs},
        {"audio taken", {u"ao7-20261213-040506.flac"_qs}, u"ao7-20261213-040506-2"_qs},
        {"first two taken",
         {u"ao7-20261213-040506.txt"_qs, u"ao7-20261213-040506-2.flac"_qs},
         u"ao7-20261213-040506-3"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& entry : dir.entryList(QDir::Files)) {
            dir.remove(entry);
        }
        for (const QString& name : c.taken) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the user's own");
        }
        ListenSession session;
        QString error;
        ASSERT_TRUE(session.Begin(folder.path(), Start, 8000, u"Radio"_qs, error))
            << error.toStdString();
        EXPECT_EQ(session.Files().logPath, dir.filePath(c.expectedStem + u".txt"_qs));
        EXPECT_EQ(session.Files().audioPath, dir.filePath(c.expectedStem + u".flac"_qs));
        session.End();
        for (const QString& name : c.taken) {
            EXPECT_EQ(ReadAll(dir.filePath(name)), "the user's own");
        }
    }
}

// End closes both files whole: the log ends with its last line, the audio holds every
// sample pushed, whatever the size of the blocks and the thread that pushed them.
TEST(ListenSessionTest, EndLeavesLogAndAudioWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ListenSession session;
    QString error;
    ASSERT_TRUE(session.Begin(folder.path(), Start, 8000, u"Radio"_qs, error));
    const std::vector<float> block(400, 0.25F);
    std::thread soundThread([&] {
        for (int i = 0; i < 50; ++i) {
            session.Push(block);
        }
    });
    soundThread.join();
    session.End();
    EXPECT_FALSE(session.Running());
    const QByteArray log = ReadAll(session.Files().logPath);
    EXPECT_TRUE(log.startsWith("# Kelvory ")) << log.constData();
    EXPECT_TRUE(log.endsWith('\n'));
    EXPECT_EQ(FramesIn(session.Files().audioPath), 50 * 400);
    // Pushed after the end: nothing more is written.
    session.Push(block);
    EXPECT_EQ(FramesIn(session.Files().audioPath), 50 * 400);
}

// A folder that cannot take the log: Begin says why and leaves nothing behind.
TEST(ListenSessionTest, FolderThatCannotTakeTheLog)
{
    ListenSession session;
    QString error;
    EXPECT_FALSE(session.Begin(u"/nonexistent/folder"_qs, Start, 8000, u"Radio"_qs, error));
    EXPECT_TRUE(error.contains(u"/nonexistent/folder"_qs)) << error.toStdString();
    EXPECT_FALSE(session.Running());
}

// Stop pressed while a frame is being keyed: the groups heard so far are the user's only
// record of that frame, and they reach the log as its comment line before the log closes.
TEST(ListenSessionTest, EndInTheMiddleOfAFrameWritesTheFrameInProgress)
{
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.toneHz = 1000;
    options.frames = 1;
    options.seed = 3;
    BeaconSynth synth(options);
    std::vector<float> samples = synth.renderAll();
    const SynthFrame& keyed = synth.frames().front();
    samples.resize(std::size_t((keyed.startSeconds + keyed.endSeconds) / 2 * options.rateHz));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ListenSession session;
    QString error;
    ASSERT_TRUE(session.Begin(folder.path(), Start, options.rateHz, u"Radio"_qs, error));
    // Blocks of 50 ms, as the sound server hands them on.
    constexpr std::size_t Block = 400;
    for (std::size_t at = 0; at < samples.size(); at += Block) {
        session.Push(std::span(samples).subspan(at, std::min(Block, samples.size() - at)));
    }
    session.End();

    const QList<QByteArray> lines = ReadAll(session.Files().logPath).split('\n');
    ASSERT_EQ(lines.size(), 4)
        << "the header, the frame's comment, its partial frame line, and the last line end";
    // "HI HI 1ab 1cd 1ef …": the first three groups were heard well before the middle.
    const QByteArray firstGroups = QByteArray::fromStdString(keyed.line().substr(6, 11));
    EXPECT_TRUE(lines[1].contains("heard in part: " + firstGroups)) << lines[1].constData();
    EXPECT_TRUE(lines[2].startsWith("HI HI " + firstGroups)) << lines[2].constData();
}

// Audio beyond full scale (a receiver turned up too far) is kept clipped: wrapped around, a
// loud key down would turn into noise of the opposite sign in the kept recording.
TEST(ListenSessionTest, KeptAudioIsClippedAtFullScale)
{
    const struct Case {
        const char* name;
        float pushed;
        float kept;
    } cases[] = {
        {"within full scale", 0.5F, 0.5F},
        {"half again above full scale", 1.5F, 32767.0F / 32768},
        {"half again below full scale", -1.5F, -1.0F},
        {"four times full scale", 4.0F, 32767.0F / 32768},
        {"four times full scale, negative", -4.0F, -1.0F},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"kept.flac"_qs);
    std::vector<float> pushed;
    for (const Case& c : cases) {
        pushed.push_back(c.pushed);
    }
    {
        KeptAudio audio;
        QString error;
        ASSERT_TRUE(audio.Create(path, 8000, error)) << error.toStdString();
        ASSERT_TRUE(audio.Write(pushed, error)) << error.toStdString();
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> kept(pushed.size() + 1);
    const sf_count_t read = sf_read_float(file, kept.data(), sf_count_t(kept.size()));
    sf_close(file);
    ASSERT_EQ(read, sf_count_t(pushed.size()));
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        EXPECT_NEAR(kept[i], cases[i].kept, 1e-4) << cases[i].name;
    }
}
