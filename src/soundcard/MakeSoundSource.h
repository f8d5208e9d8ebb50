// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soundcard/SoundSource.h"

#include <memory>

// The sound input for this system: the sound server's own client library where a server
// answers (PulseAudio, or PipeWire through pipewire-pulse), else Qt Multimedia.
std::unique_ptr<SoundSource> MakeSoundSource();
