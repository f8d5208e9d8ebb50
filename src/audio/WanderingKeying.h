// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyingLayout.h"

#include <functional>
#include <vector>

// A value's evidence when its keying wanders: each element and gap of a real keyer may be off
// the timing by some tenths of a dit (a jittery key, a clock that drifts), and the errors add
// up along a group. Weighed only where the timing puts each element, the right value can lose
// to another whose elements happen to sit where the wandering keying put key down (a final
// dah read as a dit, "----." as "-----"), and with a strong tone by many nats. Here every
// element may start up to ReachSlots from where the timing puts it, each a little off the one
// before, with the chance a keyer off by elementJitter of each length gives, and every such
// keying counts by its chance.
struct WanderingKeying {
    static constexpr int ReachSlots = 2 * SlotsPerDit;

    const Layout* layout = nullptr;
    // The evidence of the dit-long window from each slot, slot 0 where the timing puts the
    // group's first element; readable from -ReachSlots to span - 1.
    const double* slots = nullptr;
    int span = 0;
    // tail[f]: the evidence of the dits from slot f to the span's end as keying nothing is
    // known of, f in [0, span].
    const double* tail = nullptr;
    int nextRowDigit = -1;
    double elementJitter = 0.1; // each element and gap off by up to this share of its length
};

struct WanderingFit {
    double score = 0;
    // Where the best keying put the value's last digit, in slots from where the timing puts
    // it: 0 unless clearly elsewhere.
    int endOffsetSlots = 0;
};

// Every value wanted(value) asks for (the others score -infinity).
std::vector<WanderingFit> FitEveryValue(const WanderingKeying& keying,
                                        const std::function<bool(int)>& wanted);
