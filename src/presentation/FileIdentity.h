// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

// Which file a name leads to: two names are one file when they lead to the same device
// and inode (a hard link, a link, or on some case-insensitive file systems two spellings).
struct FileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file that path leads to, links followed; none when there is none.
std::optional<FileIdentity> ReadFileIdentity(const QString& path);

// How the output files find identities; tests hand in their own to make two names one file.
using FileIdentityReader = std::function<std::optional<FileIdentity>(const QString&)>;

// A file as it is on disk now: a change by anyone moves its size, its modification time or
// its change time.
struct FileStamp {
    FileIdentity Identity;
    qint64 SizeBytes = 0;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

std::optional<FileStamp> ReadFileStamp(const QString& path);
