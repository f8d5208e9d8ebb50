// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soundcard/SoundSource.h"

#include <memory>

// The sound input for this system: the sound server's own client library (PulseAudio, or
// PipeWire through pipewire-pulse). Debian's Qt Multimedia records through that same
// server only, and lists no monitors, follows no moved stream and does not reconnect, so
// it would add nothing here.
std::unique_ptr<SoundSource> MakeSoundSource();
