// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MorseCode.h"

#include <vector>

// Every length (in dits, letter gaps included) of a group of this row: its row digit and
// two digits of any value.
std::vector<double> GroupUnitsOfRow(int row, const KeyingTiming& timing);

// Whether the time from the end of one group to the start of a later one (in dits) tells
// how many groups were keyed between them: no other count of groups, of any values, fits
// it within what a keyer's speed and timing may wander by. Groups are numbered 0-23,
// four to a row.
bool OnlyTheseGroupsFitBetween(int before, int after, double spanUnits, const KeyingTiming& timing);
