// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <span>
#include <vector>

// The key-down evidence of a stretch of dit slots, each weighed with the tone's phase that
// the slots around it show. The downconverted tone keeps its phase from element to element,
// so the key-down dits near a slot say at what phase its key down would be: a weak dit at
// that phase counts for more than its energy alone says, noise at another phase for less.
// The phase read from the neighbours is trusted only so far: the track's error turns it
// slowly, and now and then (a fade, a jump of the tone) it is no guide at all, where the
// evidence falls back to the energy's alone.
//
// amplitudes: each slot's normalised matched-filter output; strengths: the key-down energy
// per dit over the noise at each slot; unseen: slots past the audio's end; evidence: on
// input, each slot's evidence from its energy alone, on output, with its neighbours' phase.
// keyDownChance: how often a dit is key down, for weighing the neighbours.
void WeighWithNeighboursPhase(std::span<const std::complex<double>> amplitudes,
                              std::span<const double> strengths,
                              std::vector<bool>::const_iterator unseen, int reachUnits,
                              double keyDownChance, std::span<double> evidence);
