// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loading/LogReader.h"

#include <QString>

class Form1;

// File, Open: asks for a log, resets the grid, shows the path and loads the log.
void OnMenuFileOpen(Form1& form);

// How a reload of a followed log differs from the load File, Open starts: a failure shows
// a notice instead of a message box and keeps the log followed, the view keeps the user on
// the last frame and keeps the chosen channel, and a last line that the writer has not
// ended yet may be left for the next reload.
struct LogReload {
    bool following = false;
    LogScanOptions scan;
};

// Loads the log at path and ends the load on screen; false when the log could not be read.
bool LoadLogFile(Form1& form, const QString& path, const LogReload& reload = {});

// The input box's change handler: loads the whole text of the box.
void LoadPastedText(Form1& form);

// "CLS": empties the input box.
void OnCommand1Click(Form1& form);
