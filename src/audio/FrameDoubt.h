// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>

// The frame's budget of doubt: each digit is sure by its margin, but a frame is 48 such
// decisions, and the chances that one of them is wrong add up. The least sure digits are
// left out (set to -1) until the frame's whole chance of a wrong digit is under maxDoubt.
// groupSnrs holds each decided group's key-down energy over the noise; digitDoubt each
// digit's chance of being wrong (three a group, in the same order).
// The digits that each, on their own, are wrong with a chance under maxDigitDoubt (with the
// same fade rule), the others set to -1: a partial frame keeps these.
std::array<signed char, 72> DigitsSureAlone(std::span<const signed char> digits,
                                            std::span<const double> digitDoubt,
                                            std::span<const double> groupSnrs,
                                            double maxDigitDoubt);

void KeepSureDigits(std::span<signed char> digits, std::span<double> digitDoubt,
                    std::span<const double> groupSnrs, double maxDoubt);
