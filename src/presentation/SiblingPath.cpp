// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/SiblingPath.h"

#include <QFileInfo>

QString SiblingPath(const QString& path, const QString& ext)
{
    const qsizetype firstPoint = path.indexOf(u'.');
    // Paths without any "." are common here; cutting at nothing would lose the whole name.
    return (firstPoint < 0 ? path : path.left(firstPoint)) + ext;
}

QString OutputPathSparingLogs(const QString& outputPath, const QStringList& canonicalLogPaths,
                              const QString& ext)
{
    QString path = outputPath;
    // Bounded: each round moves to a longer name, and only a chain of links back to logs
    // could make it go round more than once.
    for (int round = 0; round < 16; ++round) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || !canonicalLogPaths.contains(canonical)) {
            return path;
        }
        path = canonical + ext;
    }
    return path;
}
