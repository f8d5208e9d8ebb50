// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The first CR or LF at or after from, or size when there is none. Many units at a time
// where the processor allows: this search sees every character of a log.
qsizetype FindLineEnd(const char16_t* units, qsizetype from, qsizetype size);
qsizetype FindLineEnd(const char* bytes, qsizetype from, qsizetype size);

// Cuts text that arrives piece by piece into lines at CR LF, CR or LF. A CR LF that a
// piece boundary splits ends one line, not two.
class LineCutter {
public:
    // Calls onLine(lineStart, length) for each line of the piece that a line end completes (the
    // first may continue what earlier pieces left), and returns where the rest of the piece,
    // a line not ended yet, starts.
    template <typename Unit, typename OnLine>
    qsizetype Cut(const Unit* units, qsizetype size, OnLine&& onLine)
    {
        qsizetype i = 0;
        if (size > 0 && afterCarriageReturn) {
            afterCarriageReturn = false;
            if (units[0] == Unit('\n')) {
                i = 1; // the LF of a CR LF that the piece boundary split
            }
        }
        qsizetype lineStart = i;
        for (;;) {
            i = FindLineEnd(units, i, size);
            if (i == size) {
                return lineStart;
            }
            onLine(lineStart, i - lineStart);
            if (units[i] == Unit('\r')) {
                if (i + 1 == size) {
                    afterCarriageReturn = true;
                } else if (units[i + 1] == Unit('\n')) {
                    ++i;
                }
            }
            lineStart = ++i;
        }
    }

    // Forgets a CR waiting for its LF.
    void Reset() { afterCarriageReturn = false; }

private:
    bool afterCarriageReturn = false;
};
