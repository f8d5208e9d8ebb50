// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Form1;
class ListenWindow;

// File, Listen: shows the Listen window (there is only ever one) and starts listening unless
// it listens already.
void OnMenuFileListen(Form1& form);

// Starts listening on the input chosen last time (else the system's default) into a new log
// that the main window loads and follows. False, with a notice in the window, when there is
// no input or the log cannot be created.
bool StartListening(ListenWindow& window);
// Ends the listening: the frame in progress is written as its comment line, the log and the
// kept audio are closed whole. Nothing when not listening.
void StopListening(ListenWindow& window);

// Draws the whole waterfall of a recording that File, Open decoded, with its frames marked,
// when the Listen window is open and not listening.
void ShowRecordingInListenWindow(Form1& form, const QString& recordingPath);

// The input chosen last, remembered between runs; empty when none was chosen.
QString RememberedInput();

// The window's controls and the listening's reports.
void OnStartStopClick(ListenWindow& window);
void OnInputChosen(ListenWindow& window, int index);
void OnToneChosen(ListenWindow& window, std::optional<double> toneHz);
void OnSpectrum(ListenWindow& window, const QList<float>& levelsDb, float peakDbfs,
                double atSeconds);
void OnDecoderStatus(ListenWindow& window, double toneHz, double wordsPerMinute, double snrDb2500,
                     bool tracking);
void OnFrameHeard(ListenWindow& window, double startSeconds, double endSeconds, double toneHz,
                  bool complete);
void OnLogWritten(ListenWindow& window, const QByteArray& lines);
void OnListeningFailed(ListenWindow& window, const QString& error);
// An input came or went: the list shows what there is now, the chosen input kept.
void OnInputsChanged(ListenWindow& window);
void OnInputMoved(ListenWindow& window, const QString& inputId);
void OnInputLost(ListenWindow& window, const QString& reason);
