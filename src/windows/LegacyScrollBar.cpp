// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LegacyScrollBar.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

constexpr int FocusFrameWidthPx = 2;

// The keys of a Windows scroll bar. Qt's own map differs: it moves Up and Page Up towards
// the maximum, as on a vertical slider.
std::optional<QAbstractSlider::SliderAction> KeyAction(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return std::nullopt;
    }
}

} // namespace

LegacyScrollBar::LegacyScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    // Nothing is shown while the thumb is dragged: one notice when it is released.
    setTracking(false);
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    ApplyRange(lastPosition);
    connect(this, &QAbstractSlider::valueChanged, this, &LegacyScrollBar::OnQtValueChanged);
}

int LegacyScrollBar::Value() const
{
    return Backward() ? -value() : value();
}

void LegacyScrollBar::SetMax(int maximum)
{
    legacyMax = maximum;
    const int low = std::min(legacyMin, legacyMax);
    const int high = std::max(legacyMin, legacyMax);
    ApplyRange(std::clamp(lastPosition, low, high));
    if (lastPosition != Value()) {
        lastPosition = Value();
        emit changed(lastPosition);
    }
}

void LegacyScrollBar::SetValue(int position)
{
    setValue(Backward() ? -position : position);
}

void LegacyScrollBar::ApplyRange(int position)
{
    // Turning the range round changes Qt's value without moving the position: no notice.
    reshaping = true;
    if (Backward()) {
        setRange(-legacyMin, -legacyMax);
        setValue(-position);
    } else {
        setRange(legacyMin, legacyMax);
        setValue(position);
    }
    reshaping = false;
}

void LegacyScrollBar::OnQtValueChanged()
{
    if (reshaping || Value() == lastPosition) {
        return;
    }
    lastPosition = Value();
    emit changed(lastPosition);
}

void LegacyScrollBar::keyPressEvent(QKeyEvent* event)
{
    // A backward range is negated inside Qt, so Qt's minimum is still the position's
    // minimum and each action moves the position the way the key says.
    const std::optional<SliderAction> action = KeyAction(event->key());
    if (!action || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    triggerAction(*action);
    event->accept();
}

void LegacyScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FocusFrameWidthPx, Qt::SolidLine,
                        Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = FocusFrameWidthPx / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}
