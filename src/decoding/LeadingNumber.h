// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// The number a text begins with, or 0 when it begins with none. Blanks, tabs and line
// feeds are skipped wherever they stand; then an optional sign and a run of digits with
// at most one "." are read, up to the first character that cannot continue the number.
// The decimal point is "." whatever the user's locale: "12,3" reads as 12.
double LeadingNumber(QStringView text);
