// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QStringView>

// The frame line after normalisation: "HIHI" and 24 groups of three characters.
inline constexpr int FrameLineLength = 76;
// "HIHI" and 24 blank-separated groups.
inline constexpr int FrameTextLength = 100;

// Starts the scan of an input: FrameCount 0 and no frame being joined.
void BeginScan(Module1& module);

// Upper-cases the line character by character, reads every slashed zero as "0" and removes
// the blanks, leaving the result in CurrentLine. When that is a frame line, counts it and
// decodes it into the next record.
//
// With JoinSplitFrames, a frame may also continue over the next lines: from a line whose
// normalised text begins with "HIHI" and is shorter than a frame, the normalised texts of
// the following lines are joined to it; at exactly 76 characters they make a frame, whose
// line (CurrentLine) is the joined text. An empty normalised line, a line beginning with
// "HIHI" again, or a line that would take the joined text past 76 characters ends the
// attempt, and that line is then scanned as usual (so it may begin an attempt of its own).
void ScanLine(Module1& module, QStringView raw);

// How many normalised characters of a line decide everything about it: a line with more
// than a frame's 76 is no frame, begins none and ends any it would continue. A reader may
// keep only this many of a long line.
inline constexpr int NormalisedCharactersKept = FrameLineLength + 1;

// ScanLine for a line already normalised into CurrentLine (or its first
// NormalisedCharactersKept characters, for a longer line).
void ScanNormalisedLine(Module1& module);

// Ends the input: a frame still being joined is incomplete and dropped.
void EndScan(Module1& module);

// Decodes CurrentLine into record FrameCount: its spaced frame text and its 24 values.
void DecodeFrame(Module1& module);

// The frame test on a normalised line: 76 characters beginning with "HIHI".
bool IsFrameLine(QStringView normalisedLine);
