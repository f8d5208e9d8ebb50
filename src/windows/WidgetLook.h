// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Sets one colour of a widget's palette; its children inherit it unless they set their own.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// Places a top-level window in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

// A one-pixel horizontal rule.
QWidget* MakeRule(QWidget* parent, const QString& name, int top, int width, const QColor& colour);
