// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QLineEdit;

// The value boxes' colours. The highlight and the limit colours are fixed; the plain
// background is the platform's colour for text entry, so it follows the user's theme.
inline constexpr QColor ColorWhite{255, 255, 255};
inline constexpr QColor ColorSelected{255, 255, 192};
inline constexpr QColor ColorInRange{192, 255, 192};
inline constexpr QColor ColorOutOfRange{255, 192, 192};

// The background a text box has when the program has not coloured it.
QColor WindowBackgroundColour();
// The text colour that goes with it.
QColor WindowTextColour();

// Colours a value box's background, and its text to stay readable on it.
void SetBoxColour(QLineEdit* box, const QColor& colour);
QColor BoxColour(const QLineEdit* box);
