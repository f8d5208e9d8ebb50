// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WindowPlacement.h"

#include <QStyle>

QPoint WindowTopLeft(QSize windowSize, const QRect& freeArea)
{
    // Centring a window larger than the area (a fixed-size form at a large scale factor)
    // would put its top-left corner, and with it the menu, off the screen.
    if (windowSize.width() > freeArea.width() || windowSize.height() > freeArea.height()) {
        return freeArea.topLeft();
    }
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, windowSize, freeArea).topLeft();
}
