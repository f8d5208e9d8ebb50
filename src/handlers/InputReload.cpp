// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/InputReload.h"

#include "handlers/LoadHandlers.h"
#include "windows/Form1.h"
#include "windows/LogFollower.h"

void ReloadCurrentInput(Form1& form)
{
    const QString input = form.module.InputPath;
    if (input.isEmpty()) {
        return;
    }
    if (input == u"temp.txt"_qs) { // the name the input box's loads go by
        LoadPastedText(form);
        return;
    }
    LoadChosenLog(form, input);
}

void LoadChosenLog(Form1& form, const QString& path)
{
    const LogSignature before = LogSignature::Of(path);
    if (!path.isEmpty() && LoadLogFile(form, path)) {
        form.Follower->Follow(path, before);
    } else {
        form.Follower->Stop();
    }
}

void OnMenuFileJoinToggled(Form1& form, bool join)
{
    form.module.JoinSplitFrames = join;
    ReloadCurrentInput(form);
}
