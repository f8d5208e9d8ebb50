// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <dlfcn.h>

#include <sys/resource.h>

namespace {

// When not 0, every rename fails with this error: the last step of a save, putting the
// finished file in place, then fails as it does on a failing disk.
int renameFailure = 0;

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    if (renameFailure != 0) {
        errno = renameFailure;
        return -1;
    }
    using Rename = int (*)(const char*, const char*);
    static const auto realRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return realRename(from, to);
}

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

// A disk that fills up while a file is saved, simulated with a file-size limit: without
// the signal it raises, a write beyond the limit fails the way a full disk's does. Both
// sizes must fail whole: one that sits in the write buffer until the file is flushed, and
// one large enough to go straight to the disk and come back short.
TEST(AtomicSave, AFullDiskKeepsTheEarlierFile)
{
    struct Case {
        const char* name;
        qsizetype bytes;
    };
    constexpr Case cases[] = {
        {"a small file, held in the write buffer", 10 * 1024},
        {"a large file, written straight through", 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString path = directory.filePath(u"pass1.csv"_qs);
        QString error;
        ASSERT_TRUE(SaveAtomically(path, "earlier", error));

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool savedAll = SaveAtomically(path, QByteArray(c.bytes, 'x'), error);
        // Restored before anything else writes, the test framework's own output included.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_FALSE(savedAll);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(contentOf(path), "earlier");
        EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList{u"pass1.csv"_qs});
    }
}

TEST(AtomicSave, AFinishedFileThatCannotTakeThePlaceFails)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(u"pass1.csv"_qs);
    QString error;
    ASSERT_TRUE(SaveAtomically(path, "earlier", error));

    renameFailure = EXDEV;
    const bool saved = SaveAtomically(path, "later", error);
    renameFailure = 0;

    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path), "earlier");
}
