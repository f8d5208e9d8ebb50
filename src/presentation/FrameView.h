// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Form1;

// "#3 / 17": the scroll bar's position and the number of frames.
QString CounterText(int position, int frameCount);

// Shows record n: its frame line and 24 values, the limit colours when the check is on,
// and rewrites the report and the CSV.
void ShowFrame(Form1& form, int n);

// The scroll bar's change handler: counter, then the frame at the new position.
void OnHScroll1Change(Form1& form);

// The common end of both loaders.
void FinishLoad(Form1& form);
