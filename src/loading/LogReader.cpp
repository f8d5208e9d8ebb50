// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LogReader.h"

#include "decoding/FrameScanner.h"
#include "loading/LineFeeder.h"
#include "loading/LogFileKind.h"
#include "loading/ProgressDevice.h"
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

ByteDecoding DecodingOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LittleEndian:
        return ByteDecoding::Utf16LittleEndian;
    case Encoding::Utf16BigEndian:
        return ByteDecoding::Utf16BigEndian;
    case Encoding::Windows1252:
        return ByteDecoding::Windows1252;
    default:
        return ByteDecoding::Utf8;
    }
}

enum class PassResult { Done, NotUtf8, ReadFailed, Stopped };

bool restIsUtf8(QIODevice& device, QByteArrayView carried, bool& valid, QString& error);

// How a pass knows the decoding of a log without a UTF-16 mark.
enum class Decision {
    Known,    // given
    Guessed,  // UTF-8, and the pass gives up at the first byte that is not valid UTF-8
    Deferred, // the log's ASCII start, which both encodings read alike, and from the first
              // chunk that is not all ASCII on, Guessed with its frames held until the log
              // proves to be UTF-8: a log of ASCII or UTF-8 is read once
};

// Scans the rest of device as decoding, deciding it as decision says.
// Reads up to the device position end, or to the end of the device when end is negative
// (which a Deferred pass needs).
// Hands the frames of each chunk to outlet, when it has a take, after the chunk's lines and
// at the end.
PassResult scanPass(Module1& module, QIODevice& device, ByteDecoding decoding, Decision decision,
                    qint64 end, QString& error, const FrameOutlet& outlet = {})
{
    bool checking = decision == Decision::Guessed;
    bool asciiSoFar = decision == Decision::Deferred;
    bool holding = false;
    int held = 0;
    LineFeeder feeder(module, decoding);
    QByteArray bytes(ChunkBytes + 4, Qt::Uninitialized);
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
        const bool ascii = asciiSoFar && IsAscii(chunk);
        if (asciiSoFar && !ascii) {
            asciiSoFar = false;
            checking = holding = true;
        }
        qsizetype tail = 0;
        if (checking) {
            // UTF-8 holds while every chunk is valid UTF-8 up to a character that the chunk
            // boundary cut, which goes on with the next chunk.
            tail = lastChunk ? 0 : IncompleteUtf8Tail(chunk);
            if (!IsValidUtf8(chunk.first(chunk.size() - tail))) {
                return PassResult::NotUtf8;
            }
        }
        feeder.feed(chunk.first(chunk.size() - tail), ascii);
        std::memmove(bytes.data(), chunk.data() + chunk.size() - tail, std::size_t(tail));
        carried = tail;
        if (lastChunk && end >= 0 && module.JoinSplitFrames) {
            // The line still being written is no line yet, but the frames of running text
            // that it completes need no line end.
            const QByteArray unended = device.readAll();
            feeder.feed(unended);
            feeder.abandon();
        } else if (lastChunk) {
            feeder.finish();
        }
        if (holding && !lastChunk && held + module.FrameCount > outlet.holdsAtMost) {
            bool valid = false;
            if (!restIsUtf8(device, QByteArrayView(bytes.constData(), carried), valid, error)) {
                return PassResult::ReadFailed;
            }
            if (!valid) {
                return PassResult::NotUtf8;
            }
            checking = false;
            holding = false;
        }
        // At its end, a log read as Guessed has proved to be UTF-8.
        holding = holding && !lastChunk;
        if (holding) {
            held += module.FrameCount;
            if (!outlet.hold()) {
                return PassResult::Stopped;
            }
        } else if (outlet.take && !outlet.take()) {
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
    PassResult result = scanPass(scanned, device, DecodingOf(mark.encoding),
                                 guessed ? Decision::Guessed : Decision::Known, end, error);
    if (result == PassResult::NotUtf8) {
        // Not UTF-8 after all: a log from a Windows-1252 editor. Read it again from the start,
        // leaving out the mark.
        if (!device.seek(mark.length)) {
            error = device.errorString();
            return false;
        }
        scanned = module;
        BeginScan(scanned);
        result = scanPass(scanned, device, ByteDecoding::Windows1252, Decision::Known, end, error);
    }
    if (result != PassResult::Done) {
        return false;
    }
    module = std::move(scanned);
    return true;
}

// Whether carried, bytes already read, and the rest of device after them are valid UTF-8;
// leaves the device where it was.
bool restIsUtf8(QIODevice& device, QByteArrayView carried, bool& valid, QString& error)
{
    const qint64 start = device.pos();
    QByteArray bytes(ChunkBytes, Qt::Uninitialized);
    Utf8Check check;
    check.feed(carried);
    for (;;) {
        const qint64 read = device.read(bytes.data(), ChunkBytes);
        if (read < 0) {
            error = device.errorString();
            return false;
        }
        if (read == 0 || !check.feed(QByteArrayView(bytes.constData(), read))) {
            break;
        }
    }
    valid = check.valid();
    if (!device.seek(start)) {
        error = device.errorString();
        return false;
    }
    return true;
}

// Drops the first of module's frames found, up to count of them, moving the rest to the
// front; count keeps how many are still to drop.
void dropFirstFrames(Module1& module, int& count)
{
    const int dropped = std::min(count, module.FrameCount);
    for (int j = dropped + 1; j <= module.FrameCount; ++j) {
        std::swap(module.Frames(j - dropped), module.Frames(j));
    }
    module.FrameCount -= dropped;
    count -= dropped;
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
    if (!options.progress) {
        return ScanLog(module, file, error, options);
    }
    ProgressDevice device(file, options.progress);
    return ScanLog(module, device, error, options);
}

ByteDecoding WholeLogDecoding(Encoding markEncoding, bool restIsValidUtf8)
{
    if (markEncoding == Encoding::Utf8 && !restIsValidUtf8) {
        return ByteDecoding::Windows1252;
    }
    return DecodingOf(markEncoding);
}

bool Utf8Check::feed(QByteArrayView bytes)
{
    if (!stillValid) {
        return false;
    }
    if (!tail.isEmpty()) {
        // The character the last piece cut short, completed from this one.
        const qsizetype taken = std::min<qsizetype>(bytes.size(), 4 - tail.size());
        tail.append(bytes.first(taken));
        const qsizetype whole = ValidUtf8Length(tail);
        if (whole == 0) {
            stillValid = IncompleteUtf8Tail(tail) == tail.size() && taken == bytes.size();
            return stillValid; // still cut short, or not UTF-8
        }
        bytes = bytes.sliced(whole - (tail.size() - taken));
        tail.clear();
    }
    const qsizetype cut = IncompleteUtf8Tail(bytes);
    stillValid = IsValidUtf8(bytes.first(bytes.size() - cut));
    tail = bytes.last(cut).toByteArray();
    return stillValid;
}

bool ScanLogInParts(Module1& module, QIODevice& device, const FrameOutlet& outlet, QString& error)
{
    const ByteOrderMark mark = DetectByteOrderMark(device.peek(3));
    device.skip(mark.length);
    const bool utf16 = mark.encoding != Encoding::Utf8;
    BeginScan(module);
    int taken = 0;
    FrameOutlet counting = outlet;
    counting.take = [&] {
        taken += module.FrameCount;
        return outlet.take();
    };
    PassResult result = scanPass(module, device, DecodingOf(mark.encoding),
                                 utf16 ? Decision::Known : Decision::Deferred, -1, error, counting);
    if (result != PassResult::Done) {
        outlet.dropHeld();
    }
    if (result == PassResult::NotUtf8) {
        // Windows-1252 after all: read again from the start. The frames taken came from the
        // log's ASCII start, which reads alike, so they come first again, and are left out.
        if (!device.seek(mark.length)) {
            error = device.errorString();
            return false;
        }
        BeginScan(module);
        FrameOutlet leavingOut = outlet;
        leavingOut.take = [&] {
            dropFirstFrames(module, taken);
            return outlet.take();
        };
        result = scanPass(module, device, ByteDecoding::Windows1252, Decision::Known, -1, error,
                          leavingOut);
    }
    if (result == PassResult::Stopped) {
        error.clear();
    }
    return result == PassResult::Done;
}
