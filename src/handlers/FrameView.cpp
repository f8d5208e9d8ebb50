// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/FrameView.h"

#include "decoding/FixedPoint.h"
#include "handlers/ChannelSelection.h"
#include "handlers/LimitCheck.h"
#include "handlers/OutputFiles.h"
#include "windows/Form1.h"
#include "windows/LegacyScrollBar.h"
#include "windows/OptionArray.h"

#include <QCheckBox>
#include <QLineEdit>

QString CounterText(int position, int frameCount)
{
    return u'#' + QString::number(position) + QStringLiteral(" / ") + QString::number(frameCount);
}

void ShowFrame(Form1& form, int n)
{
    const FrameRecord& record = form.module.Frames(n);
    form.Text6->setText(record.FrameText);
    form.Text6->home(false);
    form.UnknownShown = record.Unknown;
    for (int k = 0; k < ChannelCount; ++k) {
        form.Text1[k]->setText(
            record.Unknown.test(std::size_t(k)) ? QString() : ShownValueText(record.Values[k]));
    }
    if (form.Check1->isChecked()) {
        CheckLimits(form);
    }
    WriteReport(form);
    WriteCsv(form);
}

void OnHScroll1Change(Form1& form)
{
    const int position = form.HScroll1->Value();
    form.Text2->setText(CounterText(position, form.module.FrameCount));
    if (position > 0) {
        ShowFrame(form, position);
    }
}

KeptView ViewToFollow(const Form1& form)
{
    const int frameCount = form.module.FrameCount;
    return {frameCount <= 0 || form.HScroll1->Value() >= frameCount, form.Option1->Selected()};
}

void FinishLoad(Form1& form, const KeptView& kept)
{
    form.HScroll1->setEnabled(true);
    form.Text2->setText(CounterText(form.HScroll1->Value(), form.module.FrameCount));
    // A position beyond the new range moves to its end, and the change handler shows that
    // frame before SetMax returns.
    form.HScroll1->SetMax(form.module.FrameCount);
    if (kept.onLastFrame && form.module.FrameCount > 0) {
        form.HScroll1->SetValue(form.module.FrameCount);
    }
    const int position = form.HScroll1->Value();
    if (position > 0) {
        ShowFrame(form, position);
    }
    if (kept.channel >= 0) {
        // No selection runs, so the limit colours that ShowFrame put on stay.
        PlotChannel(form, kept.channel);
        return;
    }
    // Raises SelectChannel(1) only when another channel was selected, which also takes
    // away the limit colours.
    form.Option1->Select(1);
    PlotChannel(form, 1);
}
