// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
