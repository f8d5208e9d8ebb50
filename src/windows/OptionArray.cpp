// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/OptionArray.h"

#include <QButtonGroup>
#include <QRadioButton>

OptionArray::OptionArray(QWidget* parent, const QString& name, int count)
    : QObject(parent), group(new QButtonGroup(this))
{
    group->setExclusive(true);
    for (int index = 0; index < count; ++index) {
        auto* option = new QRadioButton(parent);
        option->setObjectName(name + u'_' + QString::number(index));
        group->addButton(option, index);
        buttons.push_back(option);
    }
    // idClicked is emitted for every user click, also on the selected button, which is
    // what the click handler must see; setChecked() never emits it.
    connect(group, &QButtonGroup::idClicked, this, &OptionArray::clicked);
}

int OptionArray::Selected() const
{
    return group->checkedId();
}

void OptionArray::Select(int index)
{
    if (Selected() == index) {
        return;
    }
    SelectQuietly(index);
    emit clicked(index);
}

void OptionArray::SelectQuietly(int index)
{
    button(index)->setChecked(true);
}
