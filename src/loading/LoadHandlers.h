// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Form1;

// File, Open: asks for a log, resets the grid, shows the path and loads the log.
void OnMenuFileOpen(Form1& form);

// Loads the log at path and ends the load on screen.
void LoadLogFile(Form1& form, const QString& path);

// The input box's change handler: loads the whole text of the box.
void LoadPastedText(Form1& form);

// "CLS": empties the input box.
void OnCommand1Click(Form1& form);
