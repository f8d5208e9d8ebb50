// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>

struct Module1;

// A frame in running text: "HIHI" and 24 groups of three digits, each group led by its row
// digit (1 for the first four groups, 2 for the next four, up to 6), wherever blanks and
// line ends fall. General CW decoder programs write such text: frames follow each other on
// one line, and lines wrap at the program's own width.
inline constexpr int RunningFrameDigits = 72;

// The search state between characters. The characters of the input go through with blanks
// and line ends left out, so a frame may begin on one line and end lines later.
struct RunningTextState {
    int hiHiMatched = 0; // how many characters of "HIHI" the latest characters spell (0 to 4)
    int digits = -1;     // digits read after a "HIHI", or -1 when no frame is being read
    bool fromLineStart = false;      // the frame being read began its line
    bool lineCounted = false;        // the frame that began this line has been counted
    int lineCharacters = 0;          // of the current line, counted up to 4
    bool lineBeginsWithHiHi = false; // the first characters of the line spell "HIHI"
    // The digits of the frame being read, digit n at 4 + n: the four slots before them
    // keep the characters of "HIHI" as it is matched, so that each character can be kept
    // without a test.
    std::array<char16_t, 4 + RunningFrameDigits> frameDigits{};
};

// Starts the search afresh, forgetting a frame being read.
void ResetRunningText(RunningTextState& state);

// The next characters of the current line, normalised (upper case, slashed zeros read as
// "0", no blanks). Each frame whose 72nd digit they hold is counted and decoded at once,
// even though its line has not ended.
void FeedRunningText(Module1& module, QStringView normalised);

// The same for raw bytes that are all ASCII: upper-cased and stripped of blanks here.
void FeedRunningAscii(Module1& module, QByteArrayView ascii);

// FeedRunningAscii and EndRunningLine for a whole line of ASCII bytes, from its start, that
// is no frame line; quicker, as whether a frame began the line then does not matter.
void ScanRunningAsciiLine(Module1& module, QByteArrayView line);

// Whether a whole line of bytes (ASCII, UTF-8 or Windows-1252), about to begin, would leave
// the search as it is, decoded, fed and ended: no frame is being read, and no "H" of the
// line is followed by an "I", a blank or a byte outside ASCII, nor ends it, so no "HIHI" can
// begin there. Most lines of a log are such, and need no further look.
bool RunningTextPassesOver(const RunningTextState& state, QByteArrayView line);

// The end of the current line, given its first characters normalised (at least 77 of them
// when it has that many). A line that passes the frame test is a frame, as without running
// text, and the search goes on after it.
void EndRunningLine(Module1& module, QStringView normalisedLineStart);
