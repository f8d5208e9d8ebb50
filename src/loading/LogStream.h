// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"
#include "loading/LineFeeder.h"

#include <QByteArray>
#include <QByteArrayView>

// Reads a log that arrives piece by piece and cannot be read twice (a pipe, a FIFO, what is
// appended to a followed log), scanning each line as soon as its line end arrives. A UTF-16
// byte-order mark makes it UTF-16; otherwise (after a UTF-8 mark, which is left out, or
// without one) the bytes are read line by line (ByteDecoding::EachLine).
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

    // A new log whose first bytes, up to some point, are read with a decision made for
    // all of them (and the byte-order mark already skipped); after that point
    // (continueLineByLine), what follows is read as a stream. A UTF-16 log stays UTF-16.
    void restartDecided(ByteDecoding decoding);
    void continueLineByLine();

private:
    Module1& module;
    LineFeeder lines;
    bool decided = false;
    QByteArray start; // the first bytes, until the mark is known
};
