// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QStringView>

// The frame line after normalisation: "HIHI" and 24 groups of three characters.
inline constexpr int FrameLineLength = 76;
// "HIHI" and 24 blank-separated groups.
inline constexpr int FrameTextLength = 100;

// Starts the scan of an input: FrameCount 0 and no frame being read in running text.
void BeginScan(Module1& module);

// Upper-cases the line character by character, reads every slashed zero as "0" and removes
// the blanks, leaving the result in CurrentLine. When that is a frame line, counts it and
// decodes it into the next record.
//
// With JoinSplitFrames, the line also goes on the search for frames in running text (see
// RunningText.h): every frame line is still a frame, and so is every "HIHI" followed by 24
// groups of three digits that begin with their row digits, however blanks and line ends cut
// them. Such a frame's line (CurrentLine, when it is decoded) is "HIHI" and its 72 digits.
void ScanLine(Module1& module, QStringView raw);

// How many normalised characters of a line decide whether it is a frame line: a line with
// more than a frame's 76 is none. A reader may keep only this many of a long line.
inline constexpr int NormalisedCharactersKept = FrameLineLength + 1;

// ScanLine, without running text, for a line already normalised into CurrentLine (or its
// first NormalisedCharactersKept characters, for a longer line).
void ScanNormalisedLine(Module1& module);

// Ends the input: a frame still being read in running text is incomplete and dropped.
void EndScan(Module1& module);

// Decodes CurrentLine into record FrameCount: its spaced frame text and its 24 values; with
// PartialFrames, a partial frame's values not heard are marked unknown.
void DecodeFrame(Module1& module);

// The frame test on a normalised line: 76 characters beginning with "HIHI".
bool IsFrameLine(QStringView normalisedLine);

// Whether a normalised line is a frame that counts: a frame line, but none whose groups hold a
// "?" (see HoldsUnheardMark) unless, with PartialFrames, it is a partial frame with a value
// known.
bool CountsAsFrame(const Module1& module, QStringView normalisedLine);
