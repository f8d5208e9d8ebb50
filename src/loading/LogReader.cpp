// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LogReader.h"

#include "decoding/FrameScanner.h"
#include "loading/LineFeeder.h"
#include "loading/LogFileKind.h"
#include "loading/TextBytes.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Large enough to make the per-read cost vanish, small enough that a 100 MB log is never
// held whole. The fuzz build reads in small chunks, to reach their boundaries often.
#ifndef KELVORY_READ_CHUNK_BYTES
#define KELVORY_READ_CHUNK_BYTES (1 << 18)
#endif
constexpr qsizetype ChunkBytes = KELVORY_READ_CHUNK_BYTES;

// Turns UTF-16 bytes into text and returns how many bytes (an odd last one) are left for
// the next chunk.
qsizetype decodeUtf16(QByteArrayView bytes, Encoding encoding, QString& text)
{
    const qsizetype units = bytes.size() / 2;
    text.resize(units);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool little = encoding == Encoding::Utf16LittleEndian;
    for (qsizetype i = 0; i < units; ++i) {
        out[i] = Utf16Unit(in[2 * i], in[2 * i + 1], little);
    }
    return bytes.size() % 2;
}

enum class PassResult { Done, NotUtf8, ReadFailed, Stopped };

// Called after the lines of each chunk and at the end; false stops the pass.
using PartHandler = std::function<bool()>;

// Scans the rest of device as encoding. Without a byte-order mark, UTF-8 is only a guess,
// and the pass gives up at the first byte that is not valid UTF-8.
// Reads up to the device position end, or to the end of the device when end is negative.
// Calls afterPart, when given, after the lines of each chunk and at the end.
PassResult scanPass(Module1& module, QIODevice& device, Encoding encoding, bool guessed, qint64 end,
                    QString& error, const PartHandler& afterPart = {})
{
    LineFeeder feeder(module);
    QByteArray bytes(ChunkBytes + 4, Qt::Uninitialized);
    QString text;
    qsizetype carried = 0;
    for (;;) {
        const qint64 wanted =
            end < 0 ? ChunkBytes : std::min<qint64>(ChunkBytes, end - device.pos());
        const qint64 read = wanted > 0 ? device.read(bytes.data() + carried, wanted) : 0;
        if (read < 0) {
            error = device.errorString();
            return PassResult::ReadFailed;
        }
        const bool lastChunk = read == 0 || device.atEnd() || (end >= 0 && device.pos() >= end);
        const QByteArrayView chunk(bytes.constData(), carried + read);
        qsizetype tail = 0;
        if (encoding == Encoding::Utf16LittleEndian || encoding == Encoding::Utf16BigEndian) {
            tail = decodeUtf16(chunk, encoding, text);
            feeder.feed(text);
        } else {
            // UTF-8 and Windows-1252 are cut into lines as bytes, and only the lines that
            // may be frames are decoded.
            const bool utf8 = encoding == Encoding::Utf8;
            tail = utf8 && !lastChunk ? IncompleteUtf8Tail(chunk) : 0;
            const QByteArrayView complete = chunk.first(chunk.size() - tail);
            if (guessed && !complete.isValidUtf8()) {
                return PassResult::NotUtf8;
            }
            feeder.feedBytes(complete,
                             utf8 ? LineBytesEncoding::Utf8 : LineBytesEncoding::Windows1252);
        }
        std::memmove(bytes.data(), chunk.data() + chunk.size() - tail, std::size_t(tail));
        carried = tail;
        if (lastChunk) {
            feeder.finish();
            EndScan(module);
        }
        if (afterPart && !afterPart()) {
            return PassResult::Stopped;
        }
        if (lastChunk) {
            return PassResult::Done;
        }
    }
}

// The device position just past the last line end (CR or LF) after start, or start when
// there is none. In UTF-16, only whole units count. Leaves the device at start.
bool findEndOfLastLine(QIODevice& device, qint64 start, Encoding encoding, qint64& end,
                       QString& error)
{
    constexpr qint64 BlockBytes = 64 * 1024; // even, so UTF-16 units stay whole
    const bool utf16 =
        encoding == Encoding::Utf16LittleEndian || encoding == Encoding::Utf16BigEndian;
    const bool little = encoding == Encoding::Utf16LittleEndian;
    qint64 blockEnd = device.size();
    if (utf16) {
        blockEnd -= (blockEnd - start) % 2;
    }
    end = start;
    QByteArray block;
    while (blockEnd > start) {
        const qint64 blockStart = std::max(start, blockEnd - BlockBytes);
        if (!device.seek(blockStart)) {
            error = device.errorString();
            return false;
        }
        block = device.read(blockEnd - blockStart);
        if (block.size() != blockEnd - blockStart) {
            error = device.errorString();
            return false;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.constData());
        const qsizetype step = utf16 ? 2 : 1;
        for (qsizetype i = block.size() - step; i >= 0; i -= step) {
            const unsigned unit = !utf16   ? bytes[i]
                                  : little ? bytes[i] | bytes[i + 1] << 8
                                           : bytes[i] << 8 | bytes[i + 1];
            if (unit == u'\r' || unit == u'\n') {
                end = blockStart + i + step;
                return device.seek(start);
            }
        }
        blockEnd = blockStart;
    }
    return device.seek(start);
}

bool scanSeekable(Module1& module, QIODevice& device, QString& error, const LogScanOptions& options)
{
    const ByteOrderMark mark = DetectByteOrderMark(device.peek(3));
    device.skip(mark.length);
    qint64 end = -1;
    if (options.leaveUnterminatedLastLine &&
        !findEndOfLastLine(device, mark.length, mark.encoding, end, error)) {
        return false;
    }

    // The load works on a copy, so that a log that fails half way leaves the frames as
    // they were.
    Module1 scanned = module;
    BeginScan(scanned);
    // UTF-8 is only a guess, even after a UTF-8 mark: a UTF-8 file to which a Windows-1252
    // program appended starts with the mark and holds Windows-1252 bytes.
    const bool guessed = mark.encoding == Encoding::Utf8;
    PassResult result = scanPass(scanned, device, mark.encoding, guessed, end, error);
    if (result == PassResult::NotUtf8) {
        // Not UTF-8 after all: a log from a Windows-1252 editor. Read it again from the start,
        // leaving out the mark.
        if (!device.seek(mark.length)) {
            error = device.errorString();
            return false;
        }
        scanned = module;
        BeginScan(scanned);
        result = scanPass(scanned, device, Encoding::Windows1252, false, end, error);
    }
    if (result != PassResult::Done) {
        return false;
    }
    module = std::move(scanned);
    return true;
}

// Whether the rest of device is valid UTF-8; leaves the device where it was.
bool restIsUtf8(QIODevice& device, bool& valid, QString& error)
{
    const qint64 start = device.pos();
    QByteArray bytes(ChunkBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    for (;;) {
        const qint64 read = device.read(bytes.data() + carried, ChunkBytes);
        if (read < 0) {
            error = device.errorString();
            return false;
        }
        const bool lastChunk = read == 0 || device.atEnd();
        const QByteArrayView chunk(bytes.constData(), carried + read);
        const qsizetype tail = lastChunk ? 0 : IncompleteUtf8Tail(chunk);
        valid = chunk.first(chunk.size() - tail).isValidUtf8();
        if (!valid || lastChunk) {
            break;
        }
        std::memmove(bytes.data(), chunk.data() + chunk.size() - tail, std::size_t(tail));
        carried = tail;
    }
    if (!device.seek(start)) {
        error = device.errorString();
        return false;
    }
    return true;
}

} // namespace

bool ScanLog(Module1& module, QIODevice& device, QString& error, const LogScanOptions& options)
{
    if (!device.isSequential()) {
        return scanSeekable(module, device, error, options);
    }
    // A log that proves not to be UTF-8 is read twice, and the last line end is looked for
    // from the end: both need the whole log at hand.
    QByteArray bytes = device.readAll();
    const auto* file = qobject_cast<QFileDevice*>(&device);
    if (file != nullptr && file->error() != QFileDevice::NoError) {
        error = device.errorString();
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return scanSeekable(module, buffer, error, options);
}

bool ScanLogFile(Module1& module, const QString& path, QString& error,
                 const LogScanOptions& options)
{
    error = WhyNotALogFile(path);
    if (!error.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return ScanLog(module, file, error, options);
}

bool ScanLogInParts(Module1& module, QIODevice& device, const std::function<bool()>& takeFrames,
                    QString& error)
{
    const ByteOrderMark mark = DetectByteOrderMark(device.peek(3));
    device.skip(mark.length);
    Encoding encoding = mark.encoding;
    if (encoding == Encoding::Utf8) {
        bool valid = false;
        if (!restIsUtf8(device, valid, error)) {
            return false;
        }
        encoding = valid ? Encoding::Utf8 : Encoding::Windows1252;
    }
    BeginScan(module);
    const PassResult result = scanPass(module, device, encoding, false, -1, error, takeFrames);
    if (result == PassResult::Stopped) {
        error.clear();
    }
    return result == PassResult::Done;
}
