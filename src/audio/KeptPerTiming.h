// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MorseCode.h"

#include <array>
#include <map>

// What make lays out for a keying timing, made once for each timing a decoder tries (the
// search's grid of some three hundred, and those learnt) and kept. Node-based, so what is
// handed out stays where it is until a few thousand timings have been tried.
template <typename Made, typename Make>
const Made& KeptPerTiming(const KeyingTiming& timing, Make make)
{
    thread_local std::map<std::array<double, 3>, Made> made;
    const std::array<double, 3> key{timing.dahUnits, timing.letterGapUnits, timing.wordGapUnits};
    const auto found = made.find(key);
    if (found != made.end()) {
        return found->second;
    }
    if (made.size() >= 4096) {
        made.clear();
    }
    return made.emplace(key, make(timing)).first->second;
}
