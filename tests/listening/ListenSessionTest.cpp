// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/ListenSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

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
