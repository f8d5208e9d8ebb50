// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/Calibration.h"

namespace {

double squared(double x)
{
    return x * x;
}

// Falls 20 mA per step of N: N = 0 gives 1970 mA, N = 50 gives 970 mA, and N = 98.5 reaches 0.
double panelCurrentMilliamps(double n)
{
    return 1970 - 20 * n;
}

// Falls as N rises, 1.48 degrees per step: N = 50 gives 95.8 - 74 = 21.8 C.
double temperatureCelsius(double n)
{
    return 95.8 - 1.48 * n;
}

} // namespace

// Any channel outside 0 to 23 gives 0 rather than an error.
double EngineeringValue(int channel, double n)
{
    switch (channel) {
    case 0:
        return 29.5 * n;
    case 1:
    case 2:
    case 3:
    case 4:
        return panelCurrentMilliamps(n);
    // The beacon's published calibration: 8 W at N = 0, falling to zero at N = 100.
    case 5:
        // Halfway, N = 50 gives 8 × 0.5² = 2 W.
        return 8 * squared(1 - 0.01 * n);
    case 6:
        return 15.16 * n;
    case 7:
        // Signed about N = 50: N = 0 gives -2000 mA and N = 99 gives 1960 mA.
        return 40 * (n - 50);
    case 8:
        return 6.6 + 0.1 * n;
    case 9:
        return 0.1 * n;
    case 10:
        return 0.15 * n;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
        // Channels 11 to 16 and 18 share one temperature line, and channel 17 between them does
        // not.
        return temperatureCelsius(n);
    case 17:
        return 11.67 * n;
    case 19:
        return 11 + 0.82 * n;
    case 20:
        return squared(n) / 1.56;
    case 21:
        return 0.1 * squared(n) + 35;
    case 22:
        return 0.041 * squared(n);
    case 23:
        return 0.01 * n;
    default:
        return 0;
    }
}
