// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The text of path before its first "." (searched from the start, folder names included)
// followed by ext. A path without any "." gets ext appended whole.
QString SiblingPath(const QString& path, const QString& ext);

// Where an output file meant for outputPath may go without replacing a log: outputPath
// itself, unless it names one of the logs (also through a link); then that log's full
// name with ext appended, as "pass1.csv.csv" for the log "pass1.csv".
QString OutputPathSparingLogs(const QString& outputPath, const QStringList& canonicalLogPaths,
                              const QString& ext);
