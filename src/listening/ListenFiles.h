// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// The names of one listening's log and kept audio: "ao7-YYYYMMDD-HHMMSS" (UTC, when the
// listening started) with ".txt" and ".flac", in folder.
struct ListenFiles {
    QString logPath;
    QString audioPath;
};

ListenFiles ListenFileNames(const QString& folder, const QDateTime& startUtc);

// Where a listening's log goes: the folder of the log opened last in this run, else the
// home folder.
QString ListenFolder(const QString& lastOpenedLog);
