// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>
#include <vector>

// Morse timing in units of one dit: a dah is 3, the gap inside a character 1, between
// characters 3, between words 7.
inline constexpr int LetterGapUnits = 3;
inline constexpr int WordGapUnits = 7;

// A keyer's timing in dits, an element gap being one: the textbook's by default. An old
// keyer's dahs and gaps may be off it, fixed for the keyer or wandering element by element.
struct KeyingTiming {
    double dahUnits = 3;
    double letterGapUnits = LetterGapUnits;
    double wordGapUnits = WordGapUnits;
    bool operator==(const KeyingTiming&) const = default;
};

// The key-down spans of a text, in dit units from its start; a blank is a word gap.
struct KeyDown {
    int startUnit = 0;
    int lengthUnits = 0;
};

// The dits and dahs of a digit or letter ("-...." for 6); empty for anything else.
std::string_view MorsePattern(char c);

// Appends the key-down spans of text starting at startUnit, and returns the unit after its
// last element (the gap after it not counted).
int AppendKeying(std::string_view text, int startUnit, std::vector<KeyDown>& keying);

// The length of a digit in dits in a timing, from its first element's start to its last's
// end: its dahs, its dits and the four gaps between them.
double DigitUnits(int digit, const KeyingTiming& timing = {});
