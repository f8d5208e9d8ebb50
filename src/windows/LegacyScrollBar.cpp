// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LegacyScrollBar.h"

#include <algorithm>

LegacyScrollBar::LegacyScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    // Nothing is shown while the thumb is dragged: one notice when it is released.
    setTracking(false);
    setSingleStep(1);
    setPageStep(1);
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
