// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/ChannelSelection.h"

#include "windows/ChannelChart.h"
#include "windows/Colours.h"
#include "windows/Form1.h"

#include <QGroupBox>
#include <QLineEdit>

#include <optional>
#include <vector>

void SelectChannel(Form1& form, int channel)
{
    // Every box is set back to white first, which also clears any limit colours, so that only the
    // chosen box stands out afterwards.
    for (QLineEdit* box : form.Text1) {
        SetBoxColour(box, ColorWhite);
    }
    SetBoxColour(form.Text1[channel], ColorSelected);
    // The option buttons form one exclusive group: the clicked one is already the only
    // one selected.
    PlotChannel(form, channel);
}

void PlotChannel(Form1& form, int channel)
{
    form.Frame1->setTitle(form.module.Channels[channel].Name);
    const int frameCount = form.module.FrameCount;
    // With no frames, only the caption changes and the chart is left as it was.
    if (frameCount <= 0) {
        return;
    }
    std::vector<std::optional<double>> values;
    values.reserve(static_cast<size_t>(frameCount));
    for (int i = 1; i <= frameCount; ++i) {
        const FrameRecord& frame = form.module.Frames(i);
        // One entry for each of records 1 to FrameCount: a channel not heard in a partial frame
        // gives no value, not the zero or stale number its record holds.
        values.push_back(frame.Unknown.test(std::size_t(channel))
                             ? std::nullopt
                             : std::optional(frame.Values[channel]));
    }
    form.MSChart1->Plot(values);
}
