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
//
// Like the old control it is a tab stop and takes the focus when clicked. Once focused,
// Left and Up move one step towards the minimum, Right and Down one towards the maximum,
// Page Up and Page Down one page, Home and End to either end; each key that moves the
// position gives one change notice, as a click does. Qt's styles draw no focus on a scroll
// bar, so it draws its own frame.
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Backward() const { return legacyMin > legacyMax; }
    void ApplyRange(int position);
    void OnQtValueChanged();

    int legacyMin = 1;
    int legacyMax = 1;
    int lastPosition = 1;
    bool reshaping = false;
};
