// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

// A horizontal scroll bar with the old Windows control's rules: the minimum may exceed
// the maximum (the range then runs backwards, and the arrows still move towards the
// maximum), and one change notice carries the new position whenever it moves: on each
// arrow or track click, when the thumb is released, and inside SetMax when the new range
// moves the position. Qt's own range cannot run backwards, so a backward range is kept
// negated inside Qt (positions 1..0 are Qt values -1..0); Qt's value is private to this
// class and the rest of the program reads only Value().
class LegacyScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit LegacyScrollBar(QWidget* parent = nullptr);

    int Min() const { return legacyMin; }
    int Max() const { return legacyMax; }
    int Value() const;

    // A new maximum. When the position lies outside the new range it moves to the nearest
    // end and changed() is emitted before this returns.
    void SetMax(int maximum);
    void SetValue(int position);

signals:
    void changed(int position);

private:
    bool Backward() const { return legacyMin > legacyMax; }
    void ApplyRange(int position);
    void OnQtValueChanged();

    int legacyMin = 1;
    int legacyMax = 1;
    int lastPosition = 1;
    bool reshaping = false;
};
