// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuietStandardError.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

QuietStandardError::QuietStandardError(bool active)
{
    if (!active) {
        return;
    }
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) {
        return;
    }
    // Text already buffered for standard error is flushed first, so it reaches the real stream and
    // not /dev/null.
    std::fflush(stderr);
    saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // Standard error is redirected only when a copy was saved, so the destructor restores only
    // what it replaced.
    if (saved >= 0) {
        ::dup2(nowhere, STDERR_FILENO);
    }
    ::close(nowhere);
}

QuietStandardError::~QuietStandardError()
{
    if (saved >= 0) {
        // Flushing first sends text written while quiet to /dev/null.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
}
