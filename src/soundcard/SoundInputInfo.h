// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// One sound input as the sound system names it: the name to ask for it by, and the text a
// person recognises it by.
struct SoundInputInfo {
    QString id;
    QString description;
    bool isMonitor = false; // what an output device plays (an SDR program's audio)

    bool operator==(const SoundInputInfo&) const = default;
};

// The inputs there are now, and the one the system uses when none is asked for.
struct SoundInputList {
    QList<SoundInputInfo> inputs;
    QString defaultId;
    QString error; // why no list could be had (no sound server); empty otherwise

    // The description of the input with id, or the id itself when it is not in the list.
    QString Describe(const QString& id) const;
};
