// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleRateRange.h"

#include <QCoreApplication>

bool IsDecodableSampleRate(double rateHz)
{
    // Both bounds are inclusive; a NaN fails both comparisons and counts as not decodable.
    return rateHz >= LowestSampleRateHz && rateHz <= HighestSampleRateHz;
}

QString SampleRateProblem(double rateHz)
{
    if (IsDecodableSampleRate(rateHz)) {
        return {};
    }
    // The rate is shown rounded to whole hertz, so 100.4 reads as "100".
    return QCoreApplication::translate("SampleRateRange",
                                       "its sample rate, %1 Hz, is outside %2 to %3 Hz")
        .arg(QString::number(rateHz, 'f', 0))
        .arg(LowestSampleRateHz)
        .arg(HighestSampleRateHz);
}
