// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/OutputPlace.h"

#include <QString>
#include <QStringList>

// Whether the beacon log of a recording may replace what is at path: nothing, an empty
// file, or a beacon log that Kelvory wrote: its header, then only the lines it writes.
bool MayBeReplacedByBeaconLog(const QString& path);

// Where the beacon log decoded from the recording at recordingPath goes: the recording's
// path cut at its first dot, plus ".txt", judged as the report and the CSV are (".txt"
// appended to a taken name, up to MaxAppendedExtensions times). It never replaces the
// recording itself nor any of protectedLogs.
OutputPlace ChooseBeaconLogPlace(const QString& recordingPath, const QStringList& protectedLogs);
