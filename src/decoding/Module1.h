// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/RunningText.h"

#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <vector>

// The state shared by every part of the program: the channel table, the decoded frames of
// the latest load, and the names of the current input and output files.

inline constexpr int ChannelCount = 24;

struct ChannelInfo {
    QString Name; // 19 characters, blank-padded on the right; the blanks are shown
    QString Unit;
};

struct FrameRecord {
    std::array<double, ChannelCount> Values{};
    // The values of a partial frame that were not heard: nothing shows a number for them.
    std::bitset<ChannelCount> Unknown;
    QString FrameText; // the frame line in spaced display form, "HIHI 101 102 ..."
};

// Frame records numbered from 1. The first 100 exist, zeroed, from the start; a load that
// finds more grows the table, so no frame of a long log is dropped. Nothing ever clears a
// record: those above the current frame count keep what an earlier load left in them.
class FrameTable {
public:
    static constexpr int InitialRecords = 100;

    FrameTable();

    // Record n (n >= 1); the table grows to hold it.
    FrameRecord& operator()(int n);
    // Record n, 1 <= n <= size().
    const FrameRecord& operator()(int n) const;
    int size() const { return static_cast<int>(records.size()); }

private:
    std::vector<FrameRecord> records;
};

// Where the frames of the latest load came from.
enum class InputKind {
    None,      // no load yet, or a File, Open that was cancelled or failed
    LogFile,   // the log at InputPath, chosen in File, Open
    TypedText, // the input box
};

struct Module1 {
    std::array<ChannelInfo, ChannelCount> Channels;
    FrameTable Frames;
    int FrameCount = 0;

    InputKind Input = InputKind::None;
    QString InputPath; // the log's path; empty unless Input is LogFile
    QString ReportPath;
    QString CsvPath;

    // Every log loaded in this run, by canonical path: no output file is ever written over one.
    QStringList LoadedLogs;

    // The normalised line under test; kept until the next line is scanned.
    QString CurrentLine;

    // Whether frames are also looked for in running text, across blanks and line ends (see
    // RunningText.h), as a CW decoder program writes it.
    bool JoinSplitFrames = false;
    // Where that search stands between lines and between the pieces of a line.
    RunningTextState Running;
    // Whether frame lines with digits not heard count as frames (see PartialFrame.h), with
    // only the values heard.
    bool PartialFrames = false;
};
