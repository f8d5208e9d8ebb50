// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// Whether a line, as bytes of UTF-8 or Windows-1252, may be a frame line. False only when
// the frame test of its decoded text would fail: fewer bytes than a frame has characters,
// or first non-blank bytes that cannot spell "HIHI" in any case, or an all-ASCII line whose
// length without blanks is not a frame's. A byte outside ASCII may be part of a letter that
// upper-cases to "H" or "I" (the dotless "ı"), so it always leaves the line to the scan.
// Cheaper than decoding the line: a log is mostly lines like these.
bool LineMayMatter(QByteArrayView line);
