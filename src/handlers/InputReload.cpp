// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/InputReload.h"

#include "handlers/LoadHandlers.h"
#include "loading/FileState.h"
#include "windows/Form1.h"
#include "windows/LogFollower.h"

#include <QAction>

void ReloadCurrentInput(Form1& form)
{
    // Reloads from wherever the latest load came from; with no load yet, or after a cancelled or
    // failed open, nothing happens.
    switch (form.module.Input) {
    case InputKind::None:
        return;
    case InputKind::TypedText:
        LoadPastedText(form);
        return;
    case InputKind::LogFile:
        LoadChosenLog(form, form.module.InputPath);
        return;
    }
}

void LoadChosenLog(Form1& form, const QString& path)
{
    // Taken before the read, so the follower starts from the file as it was when loading began.
    const FileState before = FileState::Of(path);
    if (!path.isEmpty() && LoadLogFile(form, path)) {
        form.Follower->Follow(before);
    } else {
        // An empty path or a failed load stops following any log.
        form.Follower->Stop();
    }
}

void OnMenuFileJoinToggled(Form1& form, bool join)
{
    form.module.JoinSplitFrames = join;
    ReloadCurrentInput(form);
}

void OnMenuFilePartialToggled(Form1& form, bool partial)
{
    // Setting the value it already has does nothing, so CountPartialFramesOfOwnLog can set the
    // flag and then check the menu item without causing a reload.
    if (form.module.PartialFrames == partial) {
        return;
    }
    form.module.PartialFrames = partial;
    ReloadCurrentInput(form);
}

void CountPartialFramesOfOwnLog(Form1& form)
{
    // Set first, so that the item's handler finds nothing to reload.
    form.module.PartialFrames = true;
    form.MenuFilePartial->setChecked(true);
}
