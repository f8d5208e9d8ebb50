// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BeaconLogPlace.h"

#include "audio/BeaconLog.h"
#include "presentation/KelvoryFiles.h"
#include "presentation/SiblingPath.h"

#include <QFile>

namespace {

// The header is one short line; a file of the user's with no line end for longer is not a
// beacon log, and reading no more keeps the test quick on a large file.
constexpr qint64 HeaderLineBytes = 4096;

bool isBeaconLog(QFile& file)
{
    QByteArray line = file.readLine(HeaderLineBytes);
    if (!line.endsWith('\n')) {
        return false;
    }
    line.chop(1);
    return IsBeaconLogHeader(line);
}

} // namespace

bool MayBeReplacedByBeaconLog(const QString& path)
{
    return MayBeReplacedIf(path, isBeaconLog);
}

OutputPlace ChooseBeaconLogPlace(const QString& recordingPath, const QStringList& protectedLogs)
{
    const OutputRule rule{u".txt"_qs, MayBeReplacedByBeaconLog};
    return ChooseOutputPlace(SiblingPath(recordingPath, u".txt"_qs), rule,
                             protectedLogs + QStringList{recordingPath});
}
