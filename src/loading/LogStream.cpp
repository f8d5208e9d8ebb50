// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LogStream.h"

#include "decoding/FrameScanner.h"
#include "loading/TextBytes.h"
#include "loading/Windows1252.h"

#include <cstring>

namespace {

// Whether bytes are the start of a byte-order mark, but not yet a whole one.
bool mightBeginAMark(QByteArrayView bytes)
{
    for (const QByteArrayView mark :
         {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")}) {
        if (bytes.size() < mark.size() && mark.startsWith(bytes)) {
            return true;
        }
    }
    return false;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

LogStream::LogStream(Module1& target)
    : module(target),
      lineUtf8(QStringConverter::Utf8,
               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom),
      keptUtf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom),
      keptAsUtf8(target), keptAsWindows1252(target), utf16Lines(target)
{
    BeginScan(module);
}

void LogStream::restart()
{
    mode = Mode::Undecided;
    start.clear();
    keptUtf8.resetState();
    keptAsUtf8.reset();
    keptAsWindows1252.reset();
    keptTail.clear();
    keptValidUtf8 = true;
    keeping = false;
    lines.Reset();
    utf16Lines.reset();
    heldByte = -1;
    BeginScan(module);
}

void LogStream::feed(QByteArrayView bytes)
{
    if (mode == Mode::Undecided) {
        start.append(bytes);
        if (mightBeginAMark(start)) {
            return; // too few bytes to tell
        }
        decideMode();
        return;
    }
    if (mode == Mode::PerLine) {
        feedPerLine(bytes);
    } else {
        feedUtf16(bytes);
    }
}

void LogStream::decideMode()
{
    const QByteArray first = std::exchange(start, QByteArray());
    const ByteOrderMark mark = DetectByteOrderMark(first);
    const QByteArrayView rest = QByteArrayView(first).sliced(mark.length);
    switch (mark.encoding) {
    case Encoding::Utf16LittleEndian:
        mode = Mode::Utf16LittleEndian;
        feedUtf16(rest);
        break;
    case Encoding::Utf16BigEndian:
        mode = Mode::Utf16BigEndian;
        feedUtf16(rest);
        break;
    default: // after a UTF-8 mark, which is dropped, or without one
        mode = Mode::PerLine;
        feedPerLine(rest);
        break;
    }
}

void LogStream::finish()
{
    if (mode == Mode::Undecided) {
        decideMode();
    }
    if (mode == Mode::PerLine) {
        if (keeping) {
            endKeptLine();
        }
    } else {
        utf16Lines.finish(); // a lone last byte is no character
    }
    lines.Reset();
    EndScan(module);
}

void LogStream::feedPerLine(QByteArrayView bytes)
{
    const qsizetype rest =
        lines.Cut(bytes.data(), bytes.size(), [&](qsizetype lineStart, qsizetype length) {
            const QByteArrayView line = bytes.sliced(lineStart, length);
            if (keeping) {
                keepPartOfLine(line);
                endKeptLine();
            } else {
                scanLineBytes(line);
            }
        });
    if (rest < bytes.size()) {
        keepPartOfLine(bytes.sliced(rest));
    }
}

void LogStream::scanLineBytes(QByteArrayView line)
{
    text.truncate(0);
    if (isAscii(line)) {
        AppendDecodedWindows1252(text, line); // the same characters in both encodings
    } else {
        lineUtf8.resetState();
        text.resize(lineUtf8.requiredSpace(line.size()));
        const QChar* end = lineUtf8.appendToBuffer(text.data(), line);
        text.truncate(end - text.constData());
        if (lineUtf8.hasError()) {
            text.truncate(0);
            AppendDecodedWindows1252(text, line);
        }
    }
    ScanLine(module, text);
}

void LogStream::keepPartOfLine(QByteArrayView piece)
{
    if (!keeping) {
        keeping = true;
        keptUtf8.resetState();
        keptValidUtf8 = true;
        keptTail.clear();
    }
    keptTail.append(piece);
    if (keptTail.size() > 3) {
        keptTail.remove(0, keptTail.size() - 3);
    }
    if (keptValidUtf8) {
        text.resize(keptUtf8.requiredSpace(piece.size()));
        const QChar* end = keptUtf8.appendToBuffer(text.data(), piece);
        text.truncate(end - text.constData());
        keptValidUtf8 = !keptUtf8.hasError();
        keptAsUtf8.keep(text);
    }
    text.truncate(0);
    AppendDecodedWindows1252(text, piece);
    keptAsWindows1252.keep(text);
}

void LogStream::endKeptLine()
{
    const bool utf8 = keptValidUtf8 && IncompleteUtf8Tail(keptTail) == 0;
    (utf8 ? keptAsUtf8 : keptAsWindows1252).finish();
    keptAsUtf8.reset();
    keptAsWindows1252.reset();
    keeping = false;
}

void LogStream::feedUtf16(QByteArrayView bytes)
{
    const bool little = mode == Mode::Utf16LittleEndian;
    text.truncate(0);
    qsizetype i = 0;
    const auto byte = [&bytes](qsizetype at) {
        return static_cast<unsigned char>(bytes[at]);
    };
    if (heldByte >= 0 && !bytes.isEmpty()) {
        text.append(QChar(Utf16Unit(static_cast<unsigned char>(heldByte), byte(0), little)));
        heldByte = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(Utf16Unit(byte(i), byte(i + 1), little)));
    }
    if (i < bytes.size()) {
        heldByte = static_cast<unsigned char>(bytes[i]);
    }
    utf16Lines.feed(text);
}
