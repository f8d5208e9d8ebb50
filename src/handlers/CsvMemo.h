// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/FileIdentity.h"

#include <QString>

#include <optional>

// The CSV written last. While it is on disk unchanged and no load has run since, writing it
// again would give the same bytes: stepping through a long load then skips the rewrite.
struct CsvMemo {
    QString Path;
    std::optional<FileStamp> Stamp;

    void Forget() { Stamp.reset(); }
    bool StillOnDisk(const QString& path) const
    {
        return Stamp && path == Path && ReadFileStamp(path) == Stamp;
    }
};
