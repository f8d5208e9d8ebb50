// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QStringView>

// The frame line after normalisation: "HIHI" and 24 groups of three characters.
inline constexpr int FrameLineLength = 76;
// "HIHI" and 24 blank-separated groups.
inline constexpr int FrameTextLength = 100;

// Upper-cases the line character by character, reads every slashed zero as "0" and removes
// the blanks, leaving the result in CurrentLine. When that is a frame line, counts it and
// decodes it into the next record.
void ScanLine(Module1& module, QStringView raw);

// Decodes CurrentLine into record FrameCount: its spaced frame text and its 24 values.
void DecodeFrame(Module1& module);

// The frame test on a normalised line: 76 characters beginning with "HIHI".
bool IsFrameLine(QStringView normalisedLine);
