// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <vector>

class QButtonGroup;
class QRadioButton;
class QWidget;

// A control array of option buttons, one exclusive group, with the old click rules: a
// user's click reports its index even on the button already selected, and selecting a
// button from the program reports it only when that button was not selected before.
class OptionArray : public QObject {
    Q_OBJECT

public:
    // Creates count buttons as children of parent, named name_0, name_1, …
    OptionArray(QWidget* parent, const QString& name, int count);

    QRadioButton* button(int index) const { return buttons.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(buttons.size()); }
    // The selected index, or -1 when none is.
    int Selected() const;

    // Selects a button as the program; runs the click handlers when it was not selected.
    void Select(int index);
    // Selects a button without running any click handler, for the window's start state.
    void SelectQuietly(int index);

signals:
    void clicked(int index);

private:
    QButtonGroup* group;
    std::vector<QRadioButton*> buttons;
};
