// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WidgetLook.h"

#include "windows/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace {

// The button and selection colours of Qt's own light look.
constexpr QColor LightButtonColour{239, 239, 239};
constexpr QColor LightHighlightColour{48, 140, 198};

} // namespace

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QPalette::ColorRole TextRoleOn(QPalette::ColorRole background)
{
    switch (background) {
    case QPalette::Base:
        return QPalette::Text;
    case QPalette::Button:
        return QPalette::ButtonText;
    default:
        return QPalette::WindowText;
    }
}

void SetFixedBackground(QWidget* widget, QPalette::ColorRole background, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(background, colour);
    palette.setColor(TextRoleOn(background), FixedTextColour);
    widget->setPalette(palette);
}

void UseLightControlColours(QWidget* control)
{
    // Built here rather than taken from the style: the style's standard palette follows
    // the desktop's theme. The shades derive from the button colour as on a light desktop.
    const QColor background = control->parentWidget()->palette().color(QPalette::Window);
    QPalette light(LightButtonColour, background);
    light.setColor(QPalette::Highlight, LightHighlightColour);
    light.setColor(QPalette::HighlightedText, Qt::white);
    light.setColor(QPalette::WindowText, FixedTextColour);
    control->setPalette(light);
}

void CentreOnScreen(QWidget* window)
{
    window->adjustSize();
    const QRect free = window->screen()->availableGeometry();
    window->move(WindowTopLeft(window->size(), free));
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
