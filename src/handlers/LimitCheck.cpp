// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/LimitCheck.h"

#include "decoding/LimitTable.h"
#include "windows/Colours.h"
#include "windows/Form1.h"

#include <QCheckBox>
#include <QLineEdit>

void CheckLimits(Form1& form)
{
    if (!form.Check1->isChecked()) {
        for (QLineEdit* box : form.Text1) {
            SetBoxColour(box, WindowBackgroundColour());
        }
        return;
    }
    // The check reads the values as shown, one decimal, not the stored ones.
    std::array<QString, ChannelCount> shown;
    for (int k = 0; k < ChannelCount; ++k) {
        shown[k] = form.Text1[k]->text();
    }
    const auto verdicts = JudgeShownValues(shown);
    for (int k = 0; k < ChannelCount; ++k) {
        SetBoxColour(form.Text1[k],
                     verdicts[k] == LimitVerdict::InRange ? ColorInRange : ColorOutOfRange);
    }
}

void OnCheck1Click(Form1& form)
{
    if (form.module.FrameCount > 0) {
        CheckLimits(form);
    }
}
