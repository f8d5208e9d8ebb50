// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

// One frame as the decoder heard it in the audio: where and how it was keyed, and each of
// its 72 digits, or -1 where the digit was not heard with confidence.
struct HeardFrame {
    double startSeconds = 0; // where its "HI HI" began, counted from the first sample pushed
    double endSeconds = 0;   // where its last digit ended
    double toneHz = 0;
    double wordsPerMinute = 0;
    double snrDb2500 = 0;                 // key-down tone power over noise power in 2500 Hz
    std::array<signed char, 72> digits{}; // the 24 groups' digits, 0–9, or -1: not heard
    // The digits that are each sure on their own, for a frame heard in part: a value is
    // known when both its last digits are.
    std::array<signed char, 72> partialDigits{};
    bool isComplete() const;    // every digit heard with confidence (only then is it a frame line)
    bool anyValueKnown() const; // a group whose last two partialDigits are heard
};
