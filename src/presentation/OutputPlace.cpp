// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/OutputPlace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Some case-insensitive file systems (exFAT through FUSE) give each spelling of a name an
// inode of its own, so identities cannot tell that "PASS1.csv" is the log "PASS1.CSV".
// A name that leads to a file although its folder lists no entry spelt that way is
// another spelling of an entry that it does list.
bool isOtherSpellingOf(const QString& path, const QString& logPath)
{
    const QFileInfo output(path);
    const QFileInfo log(logPath);
    if (output.fileName() == log.fileName() ||
        output.fileName().compare(log.fileName(), Qt::CaseInsensitive) != 0 ||
        output.absoluteDir().canonicalPath() != log.absoluteDir().canonicalPath()) {
        return false;
    }
    const QStringList listed =
        output.absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    return !listed.contains(output.fileName());
}

bool isLog(const QString& path, const QStringList& logPaths, const FileIdentityReader& identityOf)
{
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity) {
        return false;
    }
    for (const QString& log : logPaths) {
        if (identityOf(log) == identity || isOtherSpellingOf(path, log)) {
            return true;
        }
    }
    return false;
}

} // namespace

OutputPlace ChooseOutputPlace(const QString& intendedPath, OutputKind kind,
                              const QStringList& logPaths, const FileIdentityReader& identityOf)
{
    const OutputRule rule{OutputExtension(kind), [kind](const QString& path) {
                              return MayBeReplaced(path, kind);
                          }};
    return ChooseOutputPlace(intendedPath, rule, logPaths, identityOf);
}

OutputPlace ChooseOutputPlace(const QString& intendedPath, const OutputRule& rule,
                              const QStringList& logPaths, const FileIdentityReader& identityOf)
{
    OutputPlace place;
    QString candidate = intendedPath;
    for (int appended = 0;; ++appended) {
        const OutputObstacle obstacle = isLog(candidate, logPaths, identityOf) ? OutputObstacle::Log
                                        : rule.MayBeReplaced(candidate)
                                            ? OutputObstacle::None
                                            : OutputObstacle::ForeignFile;
        if (obstacle == OutputObstacle::None) {
            place.Path = candidate;
            return place;
        }
        if (place.Obstacle == OutputObstacle::None) {
            place.Obstacle = obstacle;
        }
        if (appended == MaxAppendedExtensions) {
            return place; // nowhere safe: nothing is written
        }
        candidate += rule.Extension;
    }
}
