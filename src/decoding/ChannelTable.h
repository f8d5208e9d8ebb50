// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

// Fills the names and units of the 24 channels. Runs any number of times.
void InitChannels(Module1& module);
