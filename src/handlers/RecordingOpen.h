// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Form1;

// File, Open of a recording: decodes it with the progress dialog, writes its beacon log
// beside it (ChooseBeaconLogPlace) and loads that log as File, Open loads a log, so that
// Follow Log and Join Split Frames work on it as on any log. A recording that cannot be
// decoded, or whose log cannot be written, gets a message box; then, as after Cancel,
// nothing else changes.
void OpenRecording(Form1& form, const QString& recordingPath);
