// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WidgetLook.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void CentreOnScreen(QWidget* window)
{
    window->adjustSize();
    const QRect free = window->screen()->availableGeometry();
    window->move(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), free).topLeft());
}

QWidget* MakeRule(QWidget* parent, const QString& name, int top, int width, const QColor& colour)
{
    auto* rule = new QWidget(parent);
    rule->setObjectName(name);
    rule->setGeometry(0, top, width, 1);
    rule->setAutoFillBackground(true);
    SetColour(rule, QPalette::Window, colour);
    return rule;
}
