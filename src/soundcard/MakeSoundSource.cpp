// SPDX-License-Identifier: GPL-3.0-or-later
#include "soundcard/MakeSoundSource.h"

#include "soundcard/PulseSoundSource.h"

std::unique_ptr<SoundSource> MakeSoundSource()
{
    // The caller owns the source and sees only the SoundSource interface.
    return std::make_unique<PulseSoundSource>();
}
