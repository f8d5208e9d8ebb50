// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QString>

#include <array>
#include <bitset>

struct ChannelLimits {
    double Low;  // inclusive, in the channel's unit
    double High; // inclusive
};

// The fixed range of each channel.
const std::array<ChannelLimits, ChannelCount>& LimitTable();

enum class LimitVerdict { InRange, OutOfRange, NotJudged };

// Judges the 24 value texts as shown (one decimal). A calibration channel (23) out of its
// range marks the whole frame as suspect: every channel is then out of range. The channels
// whose value is unknown are not judged, and an unknown calibration marks nothing.
std::array<LimitVerdict, ChannelCount>
JudgeShownValues(const std::array<QString, ChannelCount>& shownTexts,
                 const std::bitset<ChannelCount>& unknown = {});
