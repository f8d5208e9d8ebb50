// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"
#include "loading/LineFeeder.h"
#include "loading/TextBytes.h"

#include <QIODevice>
#include <QString>

#include <functional>

struct LogScanOptions {
    // Leaves out the bytes after the last line end (CR or LF), as a line still being
    // written: they make no frame line and play no part in telling the log's encoding. A
    // log without any line end then gives no line. With JoinSplitFrames, the frames of
    // running text that they complete still count, since those need no line end.
    bool leaveUnterminatedLastLine = false;
    // Told how far the reading has come before each read; answering false (the user
    // cancelled) stops it, and the log counts as unreadable.
    std::function<bool(qint64 doneBytes, qint64 totalBytes)> progress = {};
};

// Scans every line of the log at path into module, from FrameCount 0. The file is read in
// a stream, and memory stays bounded whatever the length of a line. Lines end at CR LF, CR
// or LF. A log that starts with a UTF-16 byte-order mark is read as UTF-16; otherwise, after
// a UTF-8 mark (left out) or without one, as UTF-8 when all its bytes are valid UTF-8, and
// as Windows-1252 when they are not. A folder, a pipe, a device or a socket is refused
// before it is opened.
// Returns false, with module untouched and the reason in error, when the log cannot be read.
bool ScanLogFile(Module1& module, const QString& path, QString& error,
                 const LogScanOptions& options = {});

// The same for a log already open for reading, from its start. A device that cannot seek
// back to its start must hold the whole log (a QBuffer), since a log that proves not to be
// UTF-8 is read twice.
bool ScanLog(Module1& module, QIODevice& device, QString& error,
             const LogScanOptions& options = {});

// Where ScanLogInParts hands the frames it finds. Each call handles frames 1 to FrameCount
// and sets FrameCount back to 0.
struct FrameOutlet {
    // Frames that stand, after any held before them; false stops the scan.
    std::function<bool()> take;
    // Frames that stand only if the log proves to be UTF-8: kept until the next take;
    // false stops the scan.
    std::function<bool()> hold;
    // The log is not UTF-8 after all: the frames held are forgotten.
    std::function<void()> dropHeld;
    // Past this many frames held, the encoding is settled by a look from where the reading
    // stands to the end of the log. That reads the rest of the log twice, which on a 500 MB
    // log of short lines cost more than a third of the time of reading it; both benchmark
    // logs have fewer frames, and kelvory-csv holds these as some 20 MB of rows in a file.
    int holdsAtMost = 1 << 17;
};

// For a reader that keeps no table of frames: scans the log on device (which must be able
// to seek) by the same rules as ScanLog, handing its frames to outlet after the lines of
// each part of the log and at its end. ASCII reads alike in both encodings; from the first
// byte that is not ASCII on, the log is read as UTF-8 and its frames are held until it
// proves to be UTF-8 (at its end, or by a look from there to the end once outlet holds all
// it can). One that proves not to be is read again as Windows-1252, leaving out the frames of
// its ASCII start already taken. So each frame is taken once, in order, and a log of ASCII
// or UTF-8 is read once. Returns false when the log cannot be read (the reason in error) or
// when take returns false (error empty).
bool ScanLogInParts(Module1& module, QIODevice& device, const FrameOutlet& outlet, QString& error);

// The one decision on how a whole log's bytes become characters: the byte-order mark's
// encoding; without a UTF-16 mark, UTF-8 when every byte after the mark is valid UTF-8, and
// Windows-1252 when one is not.
ByteDecoding WholeLogDecoding(Encoding markEncoding, bool restIsValidUtf8);

// Whether bytes that arrive in pieces are all valid UTF-8, a character that a piece
// boundary cuts included.
class Utf8Check {
public:
    // False once a byte is not valid UTF-8.
    bool feed(QByteArrayView bytes);
    // At the end of the bytes: a character cut short there is not valid.
    bool valid() const { return stillValid && tail.isEmpty(); }

private:
    QByteArray tail;
    bool stillValid = true;
};
