// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Form1;

// Loads the log that File, Open chose (nothing when the dialog was cancelled) and makes it
// the log that "Follow Log" follows; a cancelled or failed Open stops the following.
void LoadChosenLog(Form1& form, const QString& path);

// Loads the current input again: the log of the last File, Open, or the input box. Nothing
// when there is none (no load yet, or a File, Open that was cancelled or failed).
void ReloadCurrentInput(Form1& form);

// "Join Split Frames" ticked or unticked: the frames of the current input change at once.
void OnMenuFileJoinToggled(Form1& form, bool join);

// "Partial Frames" ticked or unticked: the same, unless the frames already count that way.
void OnMenuFilePartialToggled(Form1& form, bool partial);

// Ticks "Partial Frames" for a log of Kelvory's own, whose "?" digits are those its decoder
// did not hear; takes effect with the next load, which the caller starts.
void CountPartialFramesOfOwnLog(Form1& form);
