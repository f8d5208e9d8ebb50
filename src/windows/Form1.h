// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"
#include "handlers/CsvMemo.h"
#include "handlers/LoadGate.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <bitset>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class ChannelChart;
class Form2;
class LegacyScrollBar;
class ListenWindow;
class LogFollower;
class Notices;
class OptionArray;

// The main window. It builds its controls, names them as the rest of the program knows
// them, and binds their events to the program's routines; the routines themselves live
// with their subsystems and reach the controls through the members below.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The shared state of the program.
    Module1 module;

    // Copies channel names and units into the grid and empties value boxes 0 to 3.
    void ShowChannelTable();

    // The text of the input box as the program reads it: every line break a CR LF, every
    // other character as the user typed it.
    QString InputBoxText() const;

    // Shows or clears the wait (hourglass) pointer over the window.
    void SetWaitCursor(bool waiting);

    // The file-open dialog: returns the chosen path, or an empty text when cancelled.
    // Tests replace it to hand a path (or a cancel) to File, Open without a dialog.
    std::function<QString()> CommonDialog1;
    // The channels whose value the frame on screen lacks: their boxes are empty, the limit
    // check passes them over and the report writes "?" for them.
    std::bitset<ChannelCount> UnknownShown;

    // The log loaded last, whose folder the file-open dialog starts in.
    QString LastLoadedLog;
    // The logs this run decoded from recordings, by canonical path. Decoding a recording
    // again may replace its log, as a new load replaces the report and the CSV; every other
    // log loaded in this run stays protected.
    QStringList DecodedLogs;

    // Controls, named as on the form.
    QPlainTextEdit* Text3 = nullptr;  // telemetry input
    QPushButton* Command1 = nullptr;  // "CLS"
    QLineEdit* Text6 = nullptr;       // current frame line
    QGroupBox* Frame2 = nullptr;      // "Telemetry"
    QGroupBox* Frame1 = nullptr;      // "Graph"
    ChannelChart* MSChart1 = nullptr; // chart of one channel
    QLineEdit* Text7 = nullptr;       // path of the loaded log
    QCheckBox* Check1 = nullptr;      // "check limits"
    QLineEdit* Text2 = nullptr;       // frame counter
    LegacyScrollBar* HScroll1 = nullptr;
    OptionArray* Option1 = nullptr;               // the 24 channel option buttons
    std::array<QLabel*, ChannelCount> Label1{};   // channel names
    std::array<QLineEdit*, ChannelCount> Text1{}; // values
    std::array<QLabel*, ChannelCount> Label2{};   // units

    QMenu* MnuFile = nullptr;
    QAction* MenuFileOpen = nullptr;
    QAction* MenuFileListen = nullptr;
    QAction* MenuFileFollow = nullptr;  // "Follow Log", checkable
    QAction* MenuFileJoin = nullptr;    // "Join Split Frames", checkable
    QAction* MenuFilePartial = nullptr; // "Partial Frames", checkable
    QAction* MenuFileExit = nullptr;
    QAction* MnuInfo = nullptr;

    // One load at a time: LoadGuard.Running() tells whether a load runs now.
    LoadGate LoadGuard;
    // The CSV written last, so that an unchanged one is not written again.
    CsvMemo LastCsv;

    // Non-blocking notices about output files (written elsewhere, or not written).
    Notices* OutputNotices = nullptr;

    // Reloads the log of File, Open as it grows, while "Follow Log" is ticked.
    LogFollower* Follower = nullptr;

    // The Listen window, made when there is none, shown and brought to the front.
    ListenWindow* ShowListenWindow();
    // The Listen window when it is open, else nullptr.
    ListenWindow* OpenListenWindow() const;

private:
    void BuildMenus();
    void BuildInputArea(QWidget* client);
    void BuildTelemetryGrid(QWidget* client);
    void BuildGraph(QWidget* client);
    void BuildBottomBar(QWidget* client);
    void ConnectInputs();
    void ApplyStartState();
    void ShowInfoWindow();

    // The info window lives on its own, so that it outlasts this window's close box.
    QPointer<Form2> infoWindow;
    QPointer<ListenWindow> listenWindow;
    bool waitCursorShown = false;
};
