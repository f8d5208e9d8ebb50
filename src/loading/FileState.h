// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <optional>

// How often a file is looked at beside the file system's change notifications: network file
// systems send none.
inline constexpr int FilePollMs = 2000;

// Which file a name leads to: two names are one file when they lead to the same device
// and inode (a hard link, a link, or on some case-insensitive file systems two spellings).
struct FileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file that path leads to, links followed; none when there is none.
std::optional<FileIdentity> ReadFileIdentity(const QString& path);
// The identity of the file open as fd.
std::optional<FileIdentity> ReadOpenFileIdentity(int fd);

// How the output files find identities; tests hand in their own to make two names one file.
using FileIdentityReader = std::function<std::optional<FileIdentity>(const QString&)>;

// A name and the file it leads to as it is on disk now. A change by anyone moves the size,
// the modification time or the change time (a rename or a new link moves the change time
// alone), and a file put in its place under the same name has another identity: two looks
// that give equal states saw the same file unchanged.
struct FileState {
    QString Path;
    bool Exists = false;
    FileIdentity Identity;
    qint64 SizeBytes = -1;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;

    // The state of the file at path now, links followed; Exists is false when there is none.
    static FileState Of(const QString& path);
    friend bool operator==(const FileState&, const FileState&) = default;
};
