// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/LimitCheck.h"

#include "decoding/LimitTable.h"
#include "windows/Colours.h"
#include "windows/Form1.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// NotJudged leaves the switch and gets the plain background, so a box the table cannot judge looks
// the same as one with the check off.
QColor VerdictColour(LimitVerdict verdict)
{
    switch (verdict) {
    case LimitVerdict::InRange:
        return ColorInRange;
    case LimitVerdict::OutOfRange:
        return ColorOutOfRange;
    case LimitVerdict::NotJudged:
        break;
    }
    return WindowBackgroundColour(); // as with the check off
}

} // namespace

void CheckLimits(Form1& form)
{
    // Unticked: every box goes back to the background, whatever its value.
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
    const auto verdicts = JudgeShownValues(shown, form.UnknownShown);
    for (int k = 0; k < ChannelCount; ++k) {
        SetBoxColour(form.Text1[k], VerdictColour(verdicts[k]));
    }
}

void OnCheck1Click(Form1& form)
{
    // With no frames, a click leaves the colours as they are, whichever way the box now stands.
    if (form.module.FrameCount > 0) {
        CheckLimits(form);
    }
}
