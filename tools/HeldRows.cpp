// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldRows.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <unistd.h>

HeldRows::~HeldRows()
{
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool HeldRows::keep(QByteArrayView bytes)
{
    if (file == nullptr) {
        file = std::tmpfile(); // removed when closed, or when the program ends
        if (file == nullptr) {
            return false;
        }
    }
    if (std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), file) !=
        std::size_t(bytes.size())) {
        // What was written of these bytes is not kept: the next are written over it.
        std::fseek(file, kept, SEEK_SET);
        return false;
    }
    kept += long(bytes.size());
    return true;
}

bool HeldRows::writeTo(std::FILE* out)
{
    if (kept == 0) {
        return true;
    }
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        return false;
    }
    std::array<char, 1 << 16> piece;
    for (long left = kept; left > 0;) {
        const std::size_t wanted = std::size_t(std::min<long>(left, long(piece.size())));
        if (std::fread(piece.data(), 1, wanted, file) != wanted) {
            if (!std::ferror(file)) {
                errno = EIO; // the file ended early
            }
            return false;
        }
        if (std::fwrite(piece.data(), 1, wanted, out) != wanted) {
            return false;
        }
        left -= long(wanted);
    }
    forget();
    return true;
}

void HeldRows::forget()
{
    if (file != nullptr) {
        std::rewind(file);
        // Only the file's length is left: the next rows write over the old.
        (void)::ftruncate(fileno(file), 0);
    }
    kept = 0;
}
