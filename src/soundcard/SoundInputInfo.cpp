// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundcard/SoundInputInfo.h"

QString SoundInputList::Describe(const QString& id) const
{
    // The first input with a matching id wins; an unlisted id is returned unchanged.
    for (const SoundInputInfo& input : inputs) {
        if (input.id == id) {
            return input.description;
        }
    }
    return id;
}
