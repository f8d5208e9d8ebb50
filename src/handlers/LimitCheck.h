// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Form1;

// Colours the value boxes by their shown values when "check limits" is ticked, or
// returns them to the plain background when it is not.
void CheckLimits(Form1& form);

// The click handler of "check limits": checks only when the latest load found frames.
void OnCheck1Click(Form1& form);
