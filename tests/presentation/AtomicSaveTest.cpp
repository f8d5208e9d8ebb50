// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(AtomicSave, ReplacesTheWholeFile)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(u"pass1.csv"_qs);
    QString error;
    ASSERT_TRUE(SaveAtomically(path, "a much longer first content", error));
    ASSERT_TRUE(SaveAtomically(path, "second", error));
    EXPECT_EQ(contentOf(path), "second");
}

TEST(AtomicSave, AFailedSaveSaysWhyAndLeavesTheEarlierFile)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(u"pass1.csv"_qs);
    QString error;
    ASSERT_TRUE(SaveAtomically(path, "earlier", error));

    // A folder where the file should go.
    const QString folder = directory.filePath(u"folder.csv"_qs);
    QDir().mkdir(folder);
    EXPECT_FALSE(SaveAtomically(folder, "x", error));
    EXPECT_FALSE(error.isEmpty());

    // A folder that does not exist.
    error.clear();
    EXPECT_FALSE(SaveAtomically(directory.filePath(u"missing/pass1.csv"_qs), "x", error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_EQ(contentOf(path), "earlier");
}

TEST(AtomicSave, AWriteCutShortKeepsTheEarlierFile)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(u"pass1.csv"_qs);
    QString error;
    ASSERT_TRUE(SaveAtomically(path, "earlier", error));

    // A file-size limit cuts the write short, as a full disk does; without the signal it
    // would raise, the write returns what it managed.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved1MB = SaveAtomically(path, QByteArray(1 << 20, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved1MB);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path), "earlier");
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList{u"pass1.csv"_qs});
}
