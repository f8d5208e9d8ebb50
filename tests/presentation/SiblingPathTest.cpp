// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/SiblingPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SiblingPath, CutsAtTheFirstPointOfThePath)
{
    struct Case {
        const char16_t* path;
        const char16_t* expected;
    };
    constexpr Case cases[] = {
        {u"C:\\logs\\pass1.txt", u"C:\\logs\\pass1.csv"},
        {u"C:\\logs\\pass1.2010.txt", u"C:\\logs\\pass1.csv"},
        {u"C:\\my.logs\\pass1.txt", u"C:\\my.csv"},
        {u"C:\\logs\\pass.1\\log.txt", u"C:\\logs\\pass.csv"},
        {u"temp.txt", u"temp.csv"},
        {u"/home/op/logs/pass1", u"/home/op/logs/pass1.csv"}, // no "." at all
        {u"", u".csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SiblingPath(QString::fromUtf16(c.path), u".csv"_qs),
                  QString::fromUtf16(c.expected));
    }
}

TEST(SiblingPath, AnOutputNamedLikeALogGoesBesideIt)
{
    QTemporaryDir directory;
    const QString log = directory.filePath(u"pass1.csv"_qs);
    QFile(log).open(QIODevice::WriteOnly);
    const QString link = directory.filePath(u"link.csv"_qs);
    ASSERT_TRUE(QFile::link(log, link));
    const QStringList logs = {QFileInfo(log).canonicalFilePath()};
    const QString canonicalLog = logs.front();

    EXPECT_EQ(OutputPathSparingLogs(log, logs, u".csv"_qs), canonicalLog + u".csv"_qs);
    EXPECT_EQ(OutputPathSparingLogs(link, logs, u".csv"_qs), canonicalLog + u".csv"_qs);
    const QString other = directory.filePath(u"pass1.info"_qs);
    EXPECT_EQ(OutputPathSparingLogs(other, logs, u".info"_qs), other);
    EXPECT_EQ(OutputPathSparingLogs(log, {}, u".csv"_qs), log);
}
