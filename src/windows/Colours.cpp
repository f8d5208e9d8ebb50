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

QColor WindowTextColour()
{
    return QApplication::palette("QLineEdit").color(QPalette::Text);
}

void SetBoxColour(QLineEdit* box, const QColor& colour)
{
    // On the platform's background the platform's text colour belongs; on the fixed white,
    // yellow, green and red, black, which a dark theme's light text colour would not be.
    if (colour == WindowBackgroundColour()) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Text, WindowTextColour());
        box->setPalette(palette);
    } else {
        SetFixedBackground(box, QPalette::Base, colour);
    }
}

QColor BoxColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base);
}
