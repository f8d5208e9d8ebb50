// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/FrameScanner.h"

#include <QByteArrayView>

// LineMayMatter for a line of at least FrameLineLength bytes.
bool LongLineMayMatter(QByteArrayView line);

// Whether a line, as bytes of UTF-8 or Windows-1252 (or UTF-8 up to some byte and
// Windows-1252 from there), may be a frame line. False only when the frame test of its
// decoded text would fail: fewer bytes than a frame has characters, or first non-blank bytes
// that cannot spell "HIHI" in any case, or a length without blanks that cannot be a frame's.
// A byte outside ASCII may be part of a letter that upper-cases to "H" or "I" (the dotless
// "ı"), so it always passes the first test. Cheaper than decoding the line: a log is mostly
// lines like these. Inline, since most lines of a log need no more than their length and
// their first byte looked at.
inline bool LineMayMatter(QByteArrayView line)
{
    // Every byte gives at most one UTF-16 unit, and normalising only shortens a line.
    if (line.size() < FrameLineLength) {
        return false;
    }
    // The first byte of a frame line is a blank, a letter of "HIHI" or part of one.
    const auto first = static_cast<unsigned char>(line[0]);
    if (first != ' ' && (first | 0x20) != 'h' && first < 0x80) {
        return false;
    }
    return LongLineMayMatter(line);
}
