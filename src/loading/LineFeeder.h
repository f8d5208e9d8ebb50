// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"
#include "loading/LineCutter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

// Encodings in which CR and LF are single bytes that no other character contains.
enum class LineBytesEncoding { Utf8, Windows1252 };

// Cuts decoded text, arriving piece by piece, into lines at CR LF, CR or LF, and scans
// each line. A line that a piece boundary cuts is kept, normalised, until the rest arrives;
// only its first NormalisedCharactersKept characters are kept, so memory stays bounded
// whatever the length of a line.
class LineFeeder {
public:
    explicit LineFeeder(Module1& target);

    void feed(QStringView text);

    // The same as feed() of the decoded bytes, which hold whole characters; but a line that
    // the scan would pass over without effect (see LineMayMatter) is not decoded at all.
    void feedBytes(QByteArrayView bytes, LineBytesEncoding encoding);

    // Scans the last line, which needs no line end.
    void finish();

    // Forgets the part of a line kept so far and a CR waiting for its LF.
    void reset();

    // Keeps piece, which holds no line end, as the next part of a line that finish() or the
    // next line end completes.
    void keep(QStringView piece);

private:
    void normaliseAndKeep(QStringView piece);
    void scanKept();
    void decode(QByteArrayView bytes);
    void scanLineBytes(QByteArrayView line);

    enum class LastLine { None, Scanned, PassedOver };

    Module1& module;
    QString kept; // the normalised start of the line cut by a piece boundary
    QString scratch;
    char16_t heldHighSurrogate = 0; // the first half of a pair that a boundary cut
    bool hasPending = false;
    LineCutter lines;

    // Bytes fed: the line last passed over without decoding is still scanned at the end,
    // so that CurrentLine holds the last line as the scan of every line leaves it.
    LineBytesEncoding bytesEncoding = LineBytesEncoding::Utf8;
    QStringDecoder utf8;
    QString decoded;
    LastLine lastLine = LastLine::None;
    QByteArray passedOverLastLine;
};
