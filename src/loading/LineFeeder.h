// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QString>
#include <QStringView>

// Cuts decoded text, arriving piece by piece, into lines at CR LF, CR or LF, and scans
// each line. A line that a piece boundary cuts is kept, normalised, until the rest arrives;
// only its first NormalisedCharactersKept characters are kept, so memory stays bounded
// whatever the length of a line.
class LineFeeder {
public:
    explicit LineFeeder(Module1& target) : module(target) {}

    void feed(QStringView text);

    // Scans the last line, which needs no line end.
    void finish();

    // Forgets the part of a line kept so far and a CR waiting for its LF.
    void reset();

    // Keeps piece, which holds no line end, as the next part of a line that finish() or the
    // next line end completes.
    void keep(QStringView piece);

    // Whether a CR or LF has ended the last line fed, nothing having come after it.
    bool atLineStart() const { return !hasPending; }

private:
    void normaliseAndKeep(QStringView piece);
    void scanKept();

    Module1& module;
    QString kept; // the normalised start of the line cut by a piece boundary
    QString scratch;
    char16_t heldHighSurrogate = 0; // the first half of a pair that a boundary cut
    bool hasPending = false;
    bool afterCarriageReturn = false;
};
