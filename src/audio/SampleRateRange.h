// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The sample rates the decoder takes. Below 8 kHz the beacon's band does not fit; above
// 768 kHz no sound card records, and a header claiming more would only make the spectra's
// set-up allocate without bound.
inline constexpr int LowestSampleRateHz = 8000;
inline constexpr int HighestSampleRateHz = 768000;

bool IsDecodableSampleRate(double rateHz);

// "its sample rate, 100 Hz, is outside 8000 to 768000 Hz", or empty when it is decodable.
QString SampleRateProblem(double rateHz);
