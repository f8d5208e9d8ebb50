// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Fixed-point text: the value written with 15 significant digits, that text rounded to
// `decimals` places with halves away from zero (0.15 gives "0.2", 9.225 gives "9.23"), at
// least one digit before the point, "-" before a negative value, no grouping, and "." as
// the point whatever the user's locale. A value that rounds to zero has no sign.
QString FixedPointText(double value, int decimals);

// The same text appended to a byte buffer, for writers that build a file in memory.
void AppendFixedPoint(QByteArray& out, double value, int decimals);

// The text shown for a value in the window and the report: one decimal.
QString ShownValueText(double value);
