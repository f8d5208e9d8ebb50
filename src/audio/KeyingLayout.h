// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MorseCode.h"

#include <array>
#include <utility>
#include <vector>

// The grid a group's keying is weighed on: a quarter of a dit, whatever the keyer's timing.
// A keyer off the textbook's ratios (dahs of 2.7 dits, letter gaps of 3.5) has its elements
// on it within an eighth of a dit, and a keyer whose elements wander (a tenth of a dit each)
// is followed along it. Each slot holds the evidence of a dit-long window from there: the
// slots a dit apart are the textbook's grid, at four phases.
constexpr int SlotsPerDit = 4;

// A digit starts at an exact place between two slots. Its windows are rounded from there, not
// from the slot before it: rounding the digit's start and then each window's place within it
// put a dit a quarter of a dit off where both fell on a half (a dah of 3.125 dits, keyed 3.1),
// and a digit whose dits follow its dah ("-....") then lost to its mirror ("....-"), whose
// dits come first. The place between the slots is taken to an eighth of a slot.
constexpr int PlacePhases = 8;

struct Place {
    int slot = 0;  // the slot at or before the exact place
    int phase = 0; // eighths of a slot past it
};

Place PlaceOf(double exact);

// A digit keyed in a timing: its elements and gaps from its start, in exact slots.
struct DigitShape {
    std::vector<std::pair<double, double>> elements; // start and length of each
    double slots = 0; // from its first element's start to its last's end
};

// A timing on the grid: the digits' shapes and gaps (in slots), and how far a group's
// decision reaches.
struct Layout {
    std::array<DigitShape, 10> digits;
    // Each digit's key-down windows, for each phase of its start past slot 0.
    std::array<std::array<std::vector<int>, PlacePhases>, 10> digitWindows;
    // The same windows element by element.
    std::array<std::array<std::vector<std::vector<int>>, PlacePhases>, 10> elementWindows;
    static constexpr int perDit = SlotsPerDit;
    double letterGap = 0;
    double wordGap = 0;
    // A digit's score is taken at every offset up to the next row digit's latest start (after
    // the longest group, 000, and the word gap), and the slots reach the longest digit and a
    // letter gap past that.
    int offsets = 0;
    int span = 0;
};

// Each timing a decoder weighs groups in is laid out once (a decision asks for its layout
// several times a group). A layout handed out stays where it is until the next one is made.
const Layout& LayoutOf(const KeyingTiming& timing);

// The windows of a value keyed from slot 0, its word gap and the next row digit (if any).
struct ValueKeying {
    std::vector<int> down;
    std::vector<int> up;
    std::array<int, 3> digitStarts{};
    std::array<double, 3> exactDigitStarts{};
    std::array<int, 3> digitEnds{};
    double end = 0; // the end of its last digit, in exact slots
};

ValueKeying KeyingOf(const Layout& layout, int value, int nextRowDigit);
