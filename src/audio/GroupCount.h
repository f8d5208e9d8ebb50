// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MorseCode.h"

#include <array>
#include <vector>

// Every length (in dits, letter gaps included) of a group of this row: its row digit and
// two digits of any value.
std::vector<double> GroupUnitsOfRow(int row, const KeyingTiming& timing);

// Whether the time from the end of one group to the start of a later one (in dits) tells
// how many groups were keyed between them: no other count of groups, of any values, fits
// it within what a keyer's speed and timing may wander by. Groups are numbered 0-23,
// four to a row.
bool OnlyTheseGroupsFitBetween(int before, int after, double spanUnits, const KeyingTiming& timing);

// Whether the rows the audio showed number the frame a group off: each group's row margin
// (in nats, below zero where another row fits better; zero where the row was not heard) is
// summed over the first groups of the rows and over the last. A start a group early asks
// each row's first group in the last group of the row before it, a start a group late each
// row's last group in the first of the next; one group placed a few dits off reads another
// row by as much, but not the other rows' groups too.
bool RowsShowANumberingAGroupOff(const std::array<double, 24>& rowMargins, double marginNats);
