// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soundcard/SoundInputInfo.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class Form1;
class ListenSession;
class SoundSource;
class WaterfallView;

// The Listen window: live audio from a sound input into a beacon log that the main window
// follows, with the signal in sight. A window of its own, like the info window: modeless,
// at most one, deleted when closed; closing it ends the listening and closes the log.
class ListenWindow : public QWidget {
    Q_OBJECT

public:
    ListenWindow(Form1& form, std::unique_ptr<SoundSource> source);
    ~ListenWindow() override;

    Form1& form;
    std::unique_ptr<SoundSource> Source;
    ListenSession* Session = nullptr;
    SoundInputList Inputs; // as the list shows them
    int FramesHeard = 0;   // frame lines written in this listening
    int FramesInPart = 0;  // frames heard only in part (comment lines only)

    // Controls.
    QComboBox* InputList = nullptr;
    QProgressBar* LevelMeter = nullptr;
    WaterfallView* Waterfall = nullptr;
    QLabel* ToneLabel = nullptr;
    QLabel* SpeedLabel = nullptr;
    QLabel* SnrLabel = nullptr;
    QLabel* FramesLabel = nullptr;
    QLabel* Notice = nullptr; // what became of the sound input, or why listening stopped
    QPlainTextEdit* LogLines = nullptr;
    QLineEdit* LogPath = nullptr;
    QPushButton* StartStop = nullptr;

    // The lines of the log kept in sight; older ones scroll away, so hours of listening
    // keep memory flat (the log on disk keeps them all).
    static constexpr int LogLinesKept = 1000;
    // The longest line a whole frame gives the log: its comment line with the note on the
    // calibration group. The window opens wide enough to show it whole.
    static constexpr int LogLineCharacters = 112;

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ConnectInputs();
};
