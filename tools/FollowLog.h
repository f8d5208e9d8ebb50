// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loading/LogStream.h"

#include <QByteArray>

#include <functional>

// Follows the log at path, open as fd and read up to its end, as tail -F does: every byte
// appended later goes to stream and then rowsReady runs; a log truncated or replaced is
// read again from its start, and one that disappears is waited for, each with a line on
// standard error. Waits on file-system notification, with a poll every FilePollMs beside it.
// Ends at SIGINT or SIGTERM: the unfinished last line is scanned, rowsReady runs, and the
// result is 0. Returns 1 when the log cannot be read, or when rowsReady returns false.
int FollowLog(const QByteArray& path, int fd, LogStream& stream,
              const std::function<bool()>& rowsReady);
