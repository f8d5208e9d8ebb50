// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// A frame line as an operator copies it: "HI HI" and 24 three-digit groups, each group a
// leading digit (1 to 9, cycling) and the two-digit raw reading of its channel.
inline QString FrameLineWithReadings(const std::array<int, 24>& readings)
{
    QString line = QStringLiteral("HI HI");
    for (int k = 0; k < 24; ++k) {
        line += QStringLiteral(" %1%2").arg(k % 9 + 1).arg(readings[k], 2, 10, QLatin1Char('0'));
    }
    return line;
}

// A frame line whose every reading is the same.
inline QString FrameLineWithReading(int reading)
{
    std::array<int, 24> readings;
    readings.fill(reading);
    return FrameLineWithReadings(readings);
}

// A frame as the beacon sends it and a CW decoder program prints it: "HI HI" and 24 groups,
// each led by its row digit (1 for the first four groups, 2 for the next four, up to 6)
// and followed by the two-digit raw reading of its channel.
inline QString BeaconFrame(const std::array<int, 24>& readings)
{
    QString line = QStringLiteral("HI HI");
    for (int k = 0; k < 24; ++k) {
        line += QStringLiteral(" %1%2").arg(k / 4 + 1).arg(readings[k], 2, 10, QLatin1Char('0'));
    }
    return line;
}

// BeaconFrame with the readings first, first + 1, ... (modulo 100).
inline QString BeaconFrameFrom(int first)
{
    std::array<int, 24> readings;
    for (int k = 0; k < 24; ++k) {
        readings[k] = (first + k) % 100;
    }
    return BeaconFrame(readings);
}
