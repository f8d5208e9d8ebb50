// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engineering value of channel k (0 to 23) for the raw reading N of its field.
double EngineeringValue(int channel, double rawReading);
