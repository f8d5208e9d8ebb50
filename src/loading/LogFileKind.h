// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why path cannot be loaded as a log without opening it, or an empty text when it may be
// opened (a regular file, or nothing at all, which opening then reports). Opening a FIFO
// would wait for a writer, and a device may never end; a recording is decoded, not read
// as text (IsRecordingFile).
QString WhyNotALogFile(const QString& path);
