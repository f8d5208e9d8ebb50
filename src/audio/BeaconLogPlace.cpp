// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BeaconLogPlace.h"

#include "audio/BeaconLog.h"
#include "presentation/KelvoryFiles.h"
#include "presentation/SiblingPath.h"

#include <QFile>

namespace {

// Kelvory's lines are short; a file of the user's with no line end for longer is not a
// beacon log. Nor is a file larger than days of listening write.
constexpr qint64 LongestLineBytes = 4096;
constexpr qint64 LargestBeaconLogBytes = 64 * 1024 * 1024;

// Every line is one Kelvory writes: a log the user has added notes to is the user's.
bool isBeaconLog(QFile& file)
{
    if (file.size() > LargestBeaconLogBytes) {
        return false;
    }
    bool first = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(LongestLineBytes);
        if (line.endsWith('\n')) {
            line.chop(1);
        } else if (line.size() >= LongestLineBytes - 1) {
            return false;
        }
        if (first ? !IsBeaconLogHeader(line) : !IsBeaconLogLine(line)) {
            return false;
        }
        first = false;
    }
    return !first;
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
