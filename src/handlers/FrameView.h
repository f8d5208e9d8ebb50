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

// What the end of a load keeps of the view before it, beyond the frame number that every
// load keeps. A reload of a followed log keeps a user who watched the last frame on the
// (new) last frame, and keeps the channel the user chose selected and charted.
struct KeptView {
    bool onLastFrame = false;
    int channel = -1; // -1: channel 1 becomes the selected channel, as after any other load
};

// The view a reload of a followed log keeps: at no frames, the user counts as on the last.
KeptView ViewToFollow(const Form1& form);

// The common end of both loaders.
void FinishLoad(Form1& form, const KeptView& kept = {});
