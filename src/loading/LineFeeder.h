// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"
#include "loading/LineCutter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

// How the bytes of a log become characters.
enum class ByteDecoding {
    Utf8,        // a whole log found to be valid UTF-8
    Windows1252, // a whole log that is not
    Utf16LittleEndian,
    Utf16BigEndian,
    // A stream, which cannot be read twice: each line is UTF-8 up to its first byte that
    // is not, and Windows-1252 from that byte on. Decided as the bytes arrive, so a frame
    // in running text counts before its line ends, whatever the pieces the bytes come in.
    EachLine,
};

// The one way from bytes to scanned lines, for every input: takes the bytes of a log in
// pieces of any size, cuts them into lines at CR LF, CR or LF (a CR LF that a piece
// boundary splits ends one line), decodes them and hands each line to the scanner. A line
// that the scan would pass over without effect (see LineMayMatter) is not decoded at all.
// Only the first NormalisedCharactersKept characters of a line cut by a piece boundary are
// kept, so memory stays bounded whatever the length of a line; with JoinSplitFrames its
// characters go on to the search for frames in running text as they arrive.
class LineFeeder {
public:
    explicit LineFeeder(Module1& target, ByteDecoding decoding = ByteDecoding::Utf8);

    // Takes effect with the next bytes; the line under way goes on.
    void setDecoding(ByteDecoding next) { decoding = next; }
    ByteDecoding currentDecoding() const { return decoding; }

    // knownAscii: the caller has seen that every byte is ASCII.
    void feed(QByteArrayView bytes, bool knownAscii = false);

    // Decoded text, cut and scanned the same way.
    void feedText(QStringView text);

    // The end of the input: the last line, which needs no line end, is scanned, and the
    // scan ends (EndScan). A lone last byte of UTF-16 is no character.
    void finish();

    // Forgets the line under way, so the next bytes begin a new log.
    void reset();

    // The end of the input inside a line still being written: the frames of running text
    // that its characters completed have counted, but it is no line, and the scan ends.
    void abandon();

private:
    // Scans a whole line that has not been passed over: without JoinSplitFrames, only one
    // that LineMayMatter lets through. ascii: every byte of the line is ASCII (looked for only
    // with JoinSplitFrames).
    void scanLineBytes(QByteArrayView line, bool ascii);
    void decodeLine(QByteArrayView bytes, bool lineEnds);
    void keepBytes(QByteArrayView piece, bool lineEnds);
    void keep(QStringView piece);
    void normaliseAndKeep(QStringView piece);
    void endLine();

    enum class LastLine { None, Scanned, PassedOver };

    Module1& module;
    ByteDecoding decoding;
    LineCutter lines;
    QStringDecoder utf8;

    bool hasPending = false; // a line cut by a piece boundary is under way
    QString kept;            // its normalised start
    QString scratch;
    QString decoded;
    QString units;                  // UTF-16 bytes as text
    char16_t heldHighSurrogate = 0; // the first half of a pair that a boundary cut
    QByteArray heldBytes;           // a UTF-8 character or a UTF-16 unit that a boundary cut
    QByteArray joinedBytes;
    QByteArray digitsLine;     // a line with its slashed zeros as digits
    bool lineStillUtf8 = true; // EachLine: no byte of the line so far broke UTF-8

    // The line last passed over without decoding is still scanned at the end, so that
    // CurrentLine holds the last line as the scan of every line leaves it.
    LastLine lastLine = LastLine::None;
    QByteArray passedOverLastLine;
    QByteArrayView passedOver; // within the bytes being fed
};
