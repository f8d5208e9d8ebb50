// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a top-level window of the given size opens inside a screen's free area: in the
// middle when it fits, otherwise at the area's top-left corner, so that its menu and its
// input box stay on screen even when its right and lower parts cannot.
QPoint WindowTopLeft(QSize windowSize, const QRect& freeArea);
