// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/ListenFiles.h"

#include <QDir>
#include <QFileInfo>

// Both names share one stem taken from the start time in UTC, so a listening started at 14:03:07
// local time at UTC+2 gives a stem ending "-120307", whatever the zone of startUtc.
ListenFiles ListenFileNames(const QString& folder, const QDateTime& startUtc)
{
    const QString stem =
        QDir(folder).filePath(u"ao7-"_qs + startUtc.toUTC().toString(u"yyyyMMdd-HHmmss"_qs));
    return {stem + u".txt"_qs, stem + u".flac"_qs};
}

QString ListenFolder(const QString& lastOpenedLog)
{
    // An empty path (no log opened yet) and a log whose folder no longer exists both fall back to
    // the home folder.
    if (!lastOpenedLog.isEmpty()) {
        const QFileInfo log(lastOpenedLog);
        if (log.absoluteDir().exists()) {
            return log.absolutePath();
        }
    }
    return QDir::homePath();
}
