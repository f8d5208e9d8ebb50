// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Sets one colour of a widget's palette; its children inherit it unless they set their own.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// Text on a background the program fixes is black, as on the light desktops the forms were
// drawn for: a dark theme's light text would vanish on the fixed light greys.
inline constexpr QColor FixedTextColour{0, 0, 0};

// The text role a style draws on a background role: WindowText on Window, Text on Base,
// ButtonText on Button.
QPalette::ColorRole TextRoleOn(QPalette::ColorRole background);

// Gives a widget a fixed background colour and black text on it.
void SetFixedBackground(QWidget* widget, QPalette::ColorRole background, const QColor& colour);

// Controls drawn straight on a fixed light background (option buttons, check boxes, the
// scroll bar) take the style's own light palette, as on the light desktops the forms were
// drawn for: a dark theme draws them dark on the light grey, where the chosen option and
// the scroll bar's thumb can hardly be seen.
void UseLightControlColours(QWidget* control);

// Places a top-level window in the middle of its screen's free area, or at the area's
// top-left corner when the window does not fit it.
void CentreOnScreen(QWidget* window);

// A one-pixel horizontal rule.
QWidget* MakeRule(QWidget* parent, const QString& name, int top, int width, const QColor& colour);
