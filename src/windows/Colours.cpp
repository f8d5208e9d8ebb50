// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Colours.h"

#include "windows/WidgetLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

QColor WindowBackgroundColour()
{
    // The class palette, not the window's: the form paints its own grey, and the plain
    // boxes must keep the platform's entry colour.
    return QApplication::palette("QLineEdit").color(QPalette::Base);
}

void SetBoxColour(QLineEdit* box, const QColor& colour)
{
    SetColour(box, QPalette::Base, colour);
}

QColor BoxColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base);
}
