// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::optional<struct stat> statOf(const QString& path)
{
    struct stat status {};
    // An empty path is answered as none without asking the system. stat follows links, so the
    // identity is that of the file the link leads to.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return status;
}

qint64 nanoseconds(const timespec& time)
{
    // For example, 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileIdentity> ReadFileIdentity(const QString& path)
{
    const auto status = statOf(path);
    if (!status) {
        return std::nullopt;
    }
    return FileIdentity{quint64(status->st_dev), quint64(status->st_ino)};
}

std::optional<FileStamp> ReadFileStamp(const QString& path)
{
    const auto status = statOf(path);
    if (!status) {
        return std::nullopt;
    }
    // The size and both times go into the stamp beside the identity. Equal stamps, read at two
    // moments, show no change between them.
    return FileStamp{{quint64(status->st_dev), quint64(status->st_ino)},
                     qint64(status->st_size),
                     nanoseconds(status->st_mtim),
                     nanoseconds(status->st_ctim)};
}
