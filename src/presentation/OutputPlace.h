// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loading/FileState.h"
#include "presentation/KelvoryFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

// Why an output did not go to the name meant for it.
enum class OutputObstacle {
    None,
    Log,         // the name is one of the logs loaded in this run (also through a link)
    ForeignFile, // a file there that Kelvory did not write, or cannot read
};

struct OutputPlace {
    QString Path; // where to write; empty when every name tried is taken
    OutputObstacle Obstacle = OutputObstacle::None; // what was at the name meant for it
};

// An output passed over gets the extension appended, at most this many times.
inline constexpr int MaxAppendedExtensions = 3;

// Where an output of kind, meant for intendedPath, may go: intendedPath itself when it is
// no log and may be replaced (MayBeReplaced), else that name with the extension appended,
// judged the same way, up to MaxAppendedExtensions times. The identities of the logs are
// read from their paths at every call, so a log replaced by a rename stays protected.
OutputPlace ChooseOutputPlace(const QString& intendedPath, OutputKind kind,
                              const QStringList& logPaths,
                              const FileIdentityReader& identityOf = ReadFileIdentity);

// What an output of any kind may replace (MayBeReplacedIf with its own test of what
// Kelvory wrote), and the extension appended to a name that is taken.
struct OutputRule {
    QString Extension;
    std::function<bool(const QString& path)> MayBeReplaced;
};

// ChooseOutputPlace for a kind of output that rule describes.
OutputPlace ChooseOutputPlace(const QString& intendedPath, const OutputRule& rule,
                              const QStringList& logPaths,
                              const FileIdentityReader& identityOf = ReadFileIdentity);
