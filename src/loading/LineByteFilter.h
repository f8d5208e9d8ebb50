// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// Whether a line, as bytes of UTF-8 or Windows-1252, may make a frame or begin a split
// frame when no frame is being joined. False only when the scan of its decoded text would
// find nothing: fewer bytes than a frame has characters (no split frames), or first
// non-blank bytes that cannot spell "HIHI" in any case, or an all-ASCII line whose length
// without blanks cannot give a frame (nor, with split frames, begin one). A byte outside
// ASCII may be part of a letter that upper-cases to "H" or "I" (the dotless "ı"), so it
// always leaves the line to the scan. Cheaper than decoding the line: a log is mostly
// lines like these.
bool LineMayMatter(QByteArrayView line, bool joinSplitFrames);
