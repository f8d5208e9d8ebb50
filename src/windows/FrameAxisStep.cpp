// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FrameAxisStep.h"

#include <initializer_list>
#include <limits>

namespace {

// Qt Charts gives each label an equal share of the axis, less a padding on either side,
// and cuts a label that does not fit it down to "1…". The gap also keeps neighbouring
// numbers apart enough to be read as two.
constexpr int LabelGapPx = 16;

// The count of labels at step: the multiples of step from 1 to frameCount.
int LabelCount(int frameCount, int step)
{
    return frameCount / step;
}

} // namespace

int FrameAxisStep(int frameCount, double axisWidthPx, int labelWidthPx)
{
    const double shareNeededPx = labelWidthPx + 2.0 * LabelGapPx;
    for (int power = 1; power <= std::numeric_limits<int>::max() / 10; power *= 10) {
        for (const int factor : {1, 2, 5}) {
            const int step = factor * power;
            if (LabelCount(frameCount, step) * shareNeededPx <= axisWidthPx) {
                return step;
            }
        }
    }
    return std::numeric_limits<int>::max();
}
