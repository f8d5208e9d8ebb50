// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

// The frame's budget of doubt: each digit is sure by its margin, but a frame is 48 such
// decisions, and the chances that one of them is wrong add up. The least sure digits are
// left out (set to -1) until the frame's whole chance of a wrong digit is under maxDoubt.
// groupSnrs holds each decided group's key-down energy over the noise; digitDoubt each
// digit's chance of being wrong (three a group, in the same order).
void KeepSureDigits(std::span<signed char> digits, std::span<double> digitDoubt,
                    std::span<const double> groupSnrs, double maxDoubt);
