// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LogFileKind.h"

#include "loading/RecordingStart.h"

#include <QCoreApplication>
#include <QFileInfo>

QString WhyNotALogFile(const QString& path)
{
    const QFileInfo info(path); // follows links
    if (IsRecordingFile(path)) {
        // Read as text, a recording gives an empty table without a word.
        return QCoreApplication::translate("LogFileKind", "it is a recording, not a text log");
    }
    if (!info.exists() || info.isFile()) {
        return {};
    }
    if (info.isDir()) {
        return QCoreApplication::translate("LogFileKind", "it is a folder, not a file");
    }
    return QCoreApplication::translate("LogFileKind",
                                       "it is a pipe, a device or a socket, not a file");
}
