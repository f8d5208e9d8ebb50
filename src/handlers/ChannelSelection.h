// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Form1;

// Highlights channel k's value box and charts channel k.
void SelectChannel(Form1& form, int channel);

// Sets the Graph caption to channel k's name and, when frames exist, charts channel k.
void PlotChannel(Form1& form, int channel);
