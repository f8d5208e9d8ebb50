// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QString>

#include <array>

// The names of the 24 channels, 19 characters each, blank-padded on the right, in the order
// of the groups of a frame: the grid, the report, the CSV header and the recognition of
// files Kelvory wrote all take them from here.
const std::array<QString, ChannelCount>& ChannelNames();

// Fills the names and units of the 24 channels. Runs any number of times.
void InitChannels(Module1& module);
