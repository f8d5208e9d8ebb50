// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The step between the frame numbers written under the chart: the smallest of 1, 2, 5,
// 10, 20, 50, … at which every label of an axis axisWidthPx wide gets room for
// labelWidthPx, the width of the widest frame number, and a gap on either side.
int FrameAxisStep(int frameCount, double axisWidthPx, int labelWidthPx);
