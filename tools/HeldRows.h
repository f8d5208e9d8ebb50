// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <cstdio>

// Rows of the table kept back until the log proves to be UTF-8 (see ScanLogInParts), in an
// unnamed temporary file. Kept there they cost a copy into the system's file cache; kept
// in memory that the program writes for the first time they cost a page fault for every
// 4 KB, which on the virtual machine of the benchmarks made holding the rows of a 500 MB
// log (some 12 MB) cost half as much as reading the log once more.
class HeldRows {
public:
    HeldRows() = default;
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;
    ~HeldRows();

    // Keeps bytes after those kept before; false, keeping nothing of them, when the file
    // cannot be made or written.
    bool keep(QByteArrayView bytes);

    // Writes the rows kept to out, in order, and forgets them; false, with errno set, when
    // they cannot be read back or written.
    bool writeTo(std::FILE* out);

    // Forgets the rows kept.
    void forget();

private:
    std::FILE* file = nullptr;
    long kept = 0;
};
