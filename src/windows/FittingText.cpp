// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FittingText.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace {

// A line edit keeps 2 pixels clear inside each side of its contents, and one more for the
// text cursor after the last character.
constexpr int LineEditSidePaddingPx = 2;
constexpr int CursorWidthPx = 1;
constexpr double ShrinkStepPt = 0.25;
constexpr double SmallestPt = 4.0;

int TextRoomPx(const QLineEdit& box)
{
    const QMargins margins = box.textMargins();
    return box.contentsRect().width() - margins.left() - margins.right() -
           2 * LineEditSidePaddingPx - CursorWidthPx;
}

// The width the text covers: its advance, and whatever its first and last characters
// reach beyond it. (The font's extreme bearings, from glyphs a counter never shows, would
// leave room for nothing.)
int TextWidthPx(const QFont& font, const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(text) + std::max(0, -metrics.leftBearing(text.front())) +
           std::max(0, -metrics.rightBearing(text.back()));
}

QFont FittingFont(QFont font, const QString& text, int roomPx)
{
    while (TextWidthPx(font, text) > roomPx && font.pointSizeF() - ShrinkStepPt >= SmallestPt) {
        font.setPointSizeF(font.pointSizeF() - ShrinkStepPt);
    }
    return font;
}

} // namespace

void KeepTextWhole(QLineEdit* box)
{
    const QFont fullFont = box->font();
    QObject::connect(box, &QLineEdit::textChanged, box, [box, fullFont](const QString& text) {
        box->setFont(FittingFont(fullFont, text, TextRoomPx(*box)));
    });
}
