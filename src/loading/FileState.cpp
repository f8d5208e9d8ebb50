// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/FileState.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::optional<struct stat> statOf(const QString& path)
{
    struct stat status {};
    // An empty path counts as missing without a stat call. Any stat failure, such as a missing
    // file or no permission, also gives nullopt.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

FileIdentity identityOf(const struct stat& status)
{
    // Device plus inode: two paths that name the same file give the same identity.
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

qint64 nanoseconds(const timespec& time)
{
    // 1 s and 5 ns give 1000000005 ns.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileIdentity> ReadFileIdentity(const QString& path)
{
    const auto status = statOf(path);
    if (!status) {
        return std::nullopt;
    }
    return identityOf(*status);
}

std::optional<FileIdentity> ReadOpenFileIdentity(int fd)
{
    struct stat status {};
    // A negative descriptor is rejected before fstat is called.
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

FileState FileState::Of(const QString& path)
{
    FileState state;
    state.Path = path;
    const auto status = statOf(path);
    if (!status) {
        // For a missing file only Path is set, and Exists stays false.
        return state;
    }
    state.Exists = true;
    state.Identity = identityOf(*status);
    state.SizeBytes = qint64(status->st_size);
    state.ModifiedNs = nanoseconds(status->st_mtim);
    // ctime also changes with metadata such as permissions or links, while mtime changes only with
    // the contents.
    state.ChangedNs = nanoseconds(status->st_ctim);
    return state;
}
