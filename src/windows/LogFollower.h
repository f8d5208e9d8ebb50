// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loading/FileState.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What the follower asks of the window it serves.
struct LogFollowerHooks {
    // Reads the log at path again and shows it; false when it could not be read. With
    // leaveUnterminatedLastLine, a last line without its line end is left for later.
    std::function<bool(const QString& path, bool leaveUnterminatedLastLine)> Reload;
    // Whether a reload must wait now: a load runs, a dialog or a message box is open, or
    // the user holds the scroll bar's thumb.
    std::function<bool()> Busy;
};

// "Follow Log": while it is ticked, reloads the log of the last File, Open each time the
// file grows or is rewritten, so the window keeps up with a pass that a decoder is still
// writing. Change events come from the file system, with a slow poll beside them for file
// systems that send none. Reloads are coalesced and never start while a dialog, a message
// box or another load is open, nor while the user drags the scroll bar's thumb.
class LogFollower : public QObject {
    Q_OBJECT

public:
    static constexpr int ReloadGapMs = 500;  // at most one reload per gap
    static constexpr int StillMs = 2000;     // a log unchanged this long is no longer written
    static constexpr int ModalRetryMs = 250; // how often a waiting reload looks again

    explicit LogFollower(LogFollowerHooks hooks, QObject* parent = nullptr);

    // File, Open loaded the log at before.Path, whose state before the read was before.
    void Follow(const FileState& before);
    // The input is no longer a log of File, Open (typed text, a cancelled or failed Open).
    void Stop();
    // The "Follow Log" tick.
    void SetEnabled(bool enabled);
    // A writer in this program has just written to the log at writtenPath: when it is the
    // followed log, look at once instead of at the file system's next report.
    void LogWritten(const QString& writtenPath);

    int ReloadCount() const { return reloadCount; }

signals:
    // A reload of the followed log has ended, whether it could read the log or not.
    void reloaded();

private:
    bool Watching() const { return enabled && !path.isEmpty(); }
    void Watch();
    void Unwatch();
    void CheckForChange();
    void OnChange();
    void ScheduleReload();
    void OnReloadDue();
    void OnStill();
    void Reload(bool leaveUnterminatedLastLine);

    LogFollowerHooks hooks;
    QString path;
    bool enabled = false;
    FileState seen; // the log as last read or last looked at

    QFileSystemWatcher watcher;
    QTimer poll;
    QTimer reloadDue; // coalesces change events into one reload
    QTimer still;     // runs while the log changed less than StillMs ago
    QElapsedTimer sinceReloadEnded;
    bool changePending = false;
    bool lastLineLeft = false; // the latest reload may have left a half-written line
    int reloadCount = 0;
};
