// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// Writes the normalised form of raw into out, which must have room for raw.size() units,
// and returns its length: each character upper-cased into exactly one character, every
// slashed zero ("Ø", also from "ø") as the digit "0", and every blank (U+0020) removed.
// Tabs, no-break spaces and all other characters stay where they are.
qsizetype NormaliseLine(QStringView raw, char16_t* out);
