// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/LimitTable.h"

#include "decoding/LeadingNumber.h"

namespace {

// The midrange calibration reading, whose range of 0.49 to 0.51 V judges the whole frame.
constexpr int CalibrationChannel = 23;

} // namespace

const std::array<ChannelLimits, ChannelCount>& LimitTable()
{
    // The ranges are in channel order and in the units EngineeringValue gives. For example,
    // battery voltage 6.6 + 0.1N with two plain digits spans 6.6 to 16.5 V, so N = 99 is out of
    // its 6.5 to 16.4 range.
    static constexpr std::array<ChannelLimits, ChannelCount> limits = {{
        {0, 3000}, // solar array current: its measuring range; 29.5 x 99 reaches 2920.5
        {0, 2000}, {0, 2000},  {0, 2000},     {0, 2000}, // the four panel currents
        {0, 8},    {0, 1440},  {-2000, 2000}, {6.5, 16.4}, {0, 10},      {0, 15},   {-30, 50},
        {-30, 50}, {-30, 50},  {-30, 50},     {-30, 50},   {-30, 50},    {0, 1167}, {-30, 50},
        {0, 93},   {0, 10000}, {0, 1000},     {0, 100},    {0.49, 0.51},
    }};
    return limits;
}

std::array<LimitVerdict, ChannelCount>
JudgeShownValues(const std::array<QString, ChannelCount>& shownTexts,
                 const std::bitset<ChannelCount>& unknown)
{
    std::array<LimitVerdict, ChannelCount> verdicts{};
    for (int k = 0; k < ChannelCount; ++k) {
        // Judged on the shown one-decimal text rather than the exact value, so rounding decides
        // the edge cases: a calibration of 0.514 shows as "0.5" and passes.
        const double value = LeadingNumber(shownTexts[k]);
        const ChannelLimits& range = LimitTable()[k];
        verdicts[k] = (range.Low <= value && value <= range.High) ? LimitVerdict::InRange
                                                                  : LimitVerdict::OutOfRange;
    }
    // This runs before the unknown pass. Otherwise a suspect frame would overwrite NotJudged with
    // OutOfRange on its unknown channels.
    if (verdicts[CalibrationChannel] == LimitVerdict::OutOfRange &&
        !unknown.test(CalibrationChannel)) {
        verdicts.fill(LimitVerdict::OutOfRange);
    }
    // This runs last, so NotJudged overrides both the range test and the suspect-frame fill.
    for (int k = 0; k < ChannelCount; ++k) {
        if (unknown.test(std::size_t(k))) {
            verdicts[k] = LimitVerdict::NotJudged;
        }
    }
    return verdicts;
}
