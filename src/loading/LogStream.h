// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"
#include "loading/LineCutter.h"
#include "loading/LineFeeder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Reads a log that arrives piece by piece and cannot be read twice (a pipe, a FIFO, a log
// being written), scanning each line as soon as its line end arrives. Lines end at CR LF,
// CR or LF. A UTF-16 byte-order mark makes it UTF-16; otherwise (after a UTF-8 mark, which
// is left out, or without one) each line is read as UTF-8 when it is valid UTF-8 and as
// Windows-1252 when it is not. Memory stays bounded whatever the length of a line.
class LogStream {
public:
    explicit LogStream(Module1& target);

    // The log's next bytes. Every line they end is scanned.
    void feed(QByteArrayView bytes);

    // The end of the log: its last line, which needs no line end, is scanned, and the
    // input ends (EndScan).
    void finish();

    // A new log from its start: BeginScan, and nothing kept of the earlier one.
    void restart();

private:
    enum class Mode { Undecided, PerLine, Utf16LittleEndian, Utf16BigEndian };

    void decideMode();
    void feedPerLine(QByteArrayView bytes);
    void feedUtf16(QByteArrayView bytes);
    void scanLineBytes(QByteArrayView line);
    void keepPartOfLine(QByteArrayView piece);
    void endKeptLine();

    Module1& module;
    Mode mode = Mode::Undecided;
    QByteArray start; // the first bytes, until the mark is known

    // Per line: a line cut by a piece boundary is kept both ways until its end tells which.
    QStringDecoder lineUtf8;
    QStringDecoder keptUtf8;
    LineFeeder keptAsUtf8;
    LineFeeder keptAsWindows1252;
    QByteArray keptTail; // the last bytes of the kept line, to see a sequence cut short
    bool keptValidUtf8 = true;
    bool keeping = false;
    LineCutter lines;
    QString text;

    // UTF-16.
    LineFeeder utf16Lines;
    int heldByte = -1;
};
