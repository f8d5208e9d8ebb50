// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// The tone's strength at the peaks of its fades, from the strengths of its key-down dits in
// time order (each dit's energy over the noise, less the noise's share): the mean of the
// strongest run of them. The run is as short as the noise allows (its mean within about
// 0.2 dB): a few dits for a strong tone, so a fade of a few seconds is followed; some
// seconds deep in the noise, where in steady noise the strongest run would otherwise
// read high by chance.
double UnfadedLevel(std::span<const double> ditStrengths);
