// SPDX-License-Identifier: GPL-3.0-or-later
#include "MorseCode.h"

std::string_view MorsePattern(char c)
{
    static constexpr std::string_view Digits[10] = {"-----", ".----", "..---", "...--", "....-",
                                                    ".....", "-....", "--...", "---..", "----."};
    if (c >= '0' && c <= '9') {
        // Digits are indexed by their distance from '0', so '6' picks index 6, "-....".
        return Digits[c - '0'];
    }
    static constexpr std::string_view Letters[26] = {
        ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
        ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
        "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
    if (c >= 'A' && c <= 'Z') {
        return Letters[c - 'A'];
    }
    if (c >= 'a' && c <= 'z') {
        // Lower-case letters share the upper-case table, so 'a' and 'A' key alike.
        return Letters[c - 'a'];
    }
    // Blanks, punctuation and any other character get the empty pattern, which AppendKeying skips
    // without adding a gap.
    return {};
}

int AppendKeying(std::string_view text, int startUnit, std::vector<KeyDown>& keying)
{
    int unit = startUnit;
    bool first = true;
    // A run of blanks between two characters makes one word gap. Blanks before the first character
    // add nothing, because no gap is added before it.
    bool afterBlank = false;
    for (const char c : text) {
        if (c == ' ') {
            afterBlank = true;
            continue;
        }
        const std::string_view pattern = MorsePattern(c);
        if (pattern.empty()) {
            continue;
        }
        if (!first) {
            // For "E T", E's dit fills unit 0 and unit becomes 1; after the blank, T's dah starts
            // at 1 + 7 = 8.
            unit += afterBlank ? WordGapUnits : LetterGapUnits;
        }
        first = false;
        afterBlank = false;
        bool firstElement = true;
        for (const char element : pattern) {
            if (!firstElement) {
                unit += 1;
            }
            firstElement = false;
            // A dah is 3 units and a dit 1; a KeyingTiming's values play no part here.
            const int length = element == '-' ? 3 : 1;
            keying.push_back({unit, length});
            unit += length;
        }
    }
    return unit;
}

double DigitUnits(int digit, const KeyingTiming& timing)
{
    const std::string_view pattern = MorsePattern(char('0' + digit));
    // The 4 is the gaps between a digit's five elements. For 6, "-....", this gives 4 + 3 + 1 + 1
    // + 1 + 1 = 11 with the default dahUnits.
    double units = 4;
    for (const char element : pattern) {
        units += element == '-' ? timing.dahUnits : 1;
    }
    return units;
}
