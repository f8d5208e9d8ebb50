// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LogFollower.h"

#include <QFileInfo>

#include <utility>

LogFollower::LogFollower(LogFollowerHooks followerHooks, QObject* parent)
    : QObject(parent), hooks(std::move(followerHooks))
{
    poll.setInterval(FilePollMs);
    reloadDue.setSingleShot(true);
    still.setSingleShot(true);
    still.setInterval(StillMs);

    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &LogFollower::CheckForChange);
    // The folder tells of a log that is removed, created again or replaced by a rename.
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &LogFollower::CheckForChange);
    connect(&poll, &QTimer::timeout, this, &LogFollower::CheckForChange);
    connect(&reloadDue, &QTimer::timeout, this, &LogFollower::OnReloadDue);
    connect(&still, &QTimer::timeout, this, &LogFollower::OnStill);
}

void LogFollower::Follow(const FileState& before)
{
    Unwatch();
    path = before.Path;
    seen = before;
    if (Watching()) {
        Watch();
        CheckForChange(); // written to while it was being read
    }
}

void LogFollower::Stop()
{
    Unwatch();
    path.clear();
}

void LogFollower::LogWritten(const QString& writtenPath)
{
    if (Watching() && writtenPath == path) {
        CheckForChange();
    }
}

void LogFollower::SetEnabled(bool on)
{
    if (on == enabled) {
        return;
    }
    enabled = on;
    if (!Watching()) {
        Unwatch();
        return;
    }
    Watch();
    CheckForChange(); // changed since it was loaded
}

void LogFollower::Watch()
{
    const QFileInfo info(path);
    watcher.addPath(info.absolutePath());
    if (info.exists()) {
        watcher.addPath(path);
    }
    poll.start();
}

void LogFollower::Unwatch()
{
    const QStringList watched = watcher.files() + watcher.directories();
    if (!watched.isEmpty()) {
        watcher.removePaths(watched);
    }
    poll.stop();
    reloadDue.stop();
    still.stop();
    changePending = false;
    lastLineLeft = false;
}

void LogFollower::CheckForChange()
{
    if (!Watching()) {
        return;
    }
    // The watcher lets go of a file that is removed; a new file under the name is watched
    // again. Every event is weighed against the log itself, since the report and the CSV
    // that each reload writes beside the log change the folder too.
    const FileState now = FileState::Of(path);
    if (now.Exists && !watcher.files().contains(path)) {
        watcher.addPath(path);
    }
    if (now == seen) {
        return;
    }
    seen = now;
    changePending = true;
    still.start();
    ScheduleReload();
}

void LogFollower::ScheduleReload()
{
    // From the event loop, never inside the handler that saw the change.
    if (!reloadDue.isActive()) {
        reloadDue.start(0);
    }
}

void LogFollower::OnReloadDue()
{
    if (!changePending || !Watching()) {
        return;
    }
    const qint64 sinceLastMs =
        sinceReloadEnded.isValid() ? sinceReloadEnded.elapsed() : ReloadGapMs;
    if (sinceLastMs < ReloadGapMs) {
        reloadDue.start(int(ReloadGapMs - sinceLastMs));
        return;
    }
    // What keeps the window busy ends first; the change waits for it.
    if (hooks.Busy()) {
        reloadDue.start(ModalRetryMs);
        return;
    }
    // A change seen a moment ago means the writer may be in the middle of a line.
    Reload(still.isActive());
}

void LogFollower::OnStill()
{
    if (lastLineLeft) {
        changePending = true;
        ScheduleReload();
    }
}

void LogFollower::Reload(bool leaveUnterminatedLastLine)
{
    changePending = false;
    ++reloadCount;
    // Taken before the read, so that a line written meanwhile counts as a change.
    seen = FileState::Of(path);
    const bool loaded = hooks.Reload(path, leaveUnterminatedLastLine);
    lastLineLeft = loaded && leaveUnterminatedLastLine;
    sinceReloadEnded.start();
    emit reloaded();
}
