// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Fonts.h"

namespace {

QFont SansSerif(double points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

void InstallFontSubstitutes()
{
    // fontconfig would answer "MS Sans Serif" with DejaVu Sans, too wide for the 121-pixel
    // name labels; Liberation fonts share the widths of the Windows ones.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

QFont FormFont()
{
    return SansSerif(8.25, false);
}

QFont FrameCaptionFont()
{
    return SansSerif(8.25, true);
}

QFont FrameLineFont()
{
    return SansSerif(9.75, true);
}

QFont InputFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(9);
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont TitleFont()
{
    return SansSerif(13.5, true);
}
