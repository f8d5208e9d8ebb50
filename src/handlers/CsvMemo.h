// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loading/FileState.h"

#include <QString>

#include <optional>

// The CSV written last. While it is on disk unchanged and no load has run since, writing it
// again would give the same bytes: stepping through a long load then skips the rewrite.
struct CsvMemo {
    std::optional<FileState> Written;

    void Remember(const QString& path)
    {
        Written = FileState::Of(path);
        if (!Written->Exists) {
            Written.reset();
        }
    }
    void Forget() { Written.reset(); }
    bool StillOnDisk(const QString& path) const
    {
        return Written && FileState::Of(path) == *Written;
    }
};
