// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/LogStream.h"

#include "decoding/FrameScanner.h"
#include "loading/TextBytes.h"

namespace {

// Whether bytes are the start of a byte-order mark, but not yet a whole one.
bool mightBeginAMark(QByteArrayView bytes)
{
    // Only a strict prefix counts: "\xEF\xBB" waits for a third byte, while "\xEF\x41" or a whole
    // mark does not. An empty view also counts, so feed keeps waiting until some byte arrives.
    for (const QByteArrayView mark :
         {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")}) {
        if (bytes.size() < mark.size() && mark.startsWith(bytes)) {
            return true;
        }
    }
    return false;
}

// A UTF-8 mark, or no mark, leaves the bytes to be read line by line, as in the constructor.
ByteDecoding streamDecoding(Encoding markEncoding)
{
    switch (markEncoding) {
    case Encoding::Utf16LittleEndian:
        return ByteDecoding::Utf16LittleEndian;
    case Encoding::Utf16BigEndian:
        return ByteDecoding::Utf16BigEndian;
    default:
        return ByteDecoding::EachLine;
    }
}

} // namespace

LogStream::LogStream(Module1& target) : module(target), lines(target, ByteDecoding::EachLine)
{
    BeginScan(module);
}

void LogStream::restart()
{
    // Clearing decided and start makes the next feed look for a mark again.
    decided = false;
    start.clear();
    lines.reset();
    BeginScan(module);
}

void LogStream::restartDecided(ByteDecoding decoding)
{
    restart();
    // Set after restart clears it, so feed hands bytes straight to lines with no mark detection.
    decided = true;
    lines.setDecoding(decoding);
}

void LogStream::continueLineByLine()
{
    const ByteDecoding now = lines.currentDecoding();
    if (now != ByteDecoding::Utf16LittleEndian && now != ByteDecoding::Utf16BigEndian) {
        lines.setDecoding(ByteDecoding::EachLine);
    }
}

void LogStream::feed(QByteArrayView bytes)
{
    if (decided) {
        lines.feed(bytes);
        return;
    }
    start.append(bytes);
    // For example, FF then FE in two feeds gathers FF FE, which makes mark length 2.
    if (mightBeginAMark(start)) {
        return; // too few bytes to tell
    }
    const QByteArray first = std::exchange(start, QByteArray());
    const ByteOrderMark mark = DetectByteOrderMark(first);
    decided = true;
    lines.setDecoding(streamDecoding(mark.encoding));
    // With no mark, length is 0 and every byte gathered is fed.
    lines.feed(QByteArrayView(first).sliced(mark.length));
}

void LogStream::finish()
{
    // A log shorter than a mark, such as a lone EF, ends undecided and is judged on what came.
    if (!decided) {
        const QByteArray first = std::exchange(start, QByteArray());
        const ByteOrderMark mark = DetectByteOrderMark(first);
        lines.setDecoding(streamDecoding(mark.encoding));
        lines.feed(QByteArrayView(first).sliced(mark.length));
    }
    lines.finish();
    decided = false;
}
