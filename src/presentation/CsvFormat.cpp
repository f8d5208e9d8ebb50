// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/CsvFormat.h"

#include "decoding/FixedPoint.h"
#include "decoding/FixedPointCache.h"
#include "loading/Windows1252.h"

namespace {

// Both the cache and the fallback formatter take this count, so a cached value and one formatted
// in full read the same way.
constexpr int CsvDecimals = 2;

} // namespace

void AppendCsvHeader(QByteArray& out, const std::array<QString, ChannelCount>& names)
{
    for (const QString& name : names) {
        AppendWindows1252(out, name);
        out.append(';');
    }
    out.append("\r\n");
}

void AppendCsvRow(QByteArray& out, const FrameRecord& frame)
{
    // One cache per thread, built once with two decimals. A write that returns 0 has put nothing
    // in the buffer; the code below then formats that value another way.
    thread_local FixedPointCache texts(CsvDecimals);
    // The row is built here and appended whole.
    char row[ChannelCount * (FixedPointCache::MaxCachedLength + 1) + 2];
    // Characters of the row built so far. Each field takes at most MaxCachedLength plus its ';',
    // and CR LF takes two more, so the row cannot outgrow its buffer: a longer value never goes
    // into it.
    int length = 0;
    for (int k = 0; k < ChannelCount; ++k) {
        // A value not heard leaves its field empty.
        if (!frame.Unknown.test(std::size_t(k))) {
            const double value = frame.Values[k];
            const int written = texts.write(row + length, value);
            // The row so far is flushed first, so the full formatting lands in order. Then length
            // stays 0, and the ';' after it starts the new run in the buffer.
            if (written == 0) {
                out.append(row, length);
                length = 0;
                AppendFixedPoint(out, value, CsvDecimals);
            }
            length += written;
        }
        // Every field, the last one too, ends in ';', as in the header.
        row[length++] = ';';
    }
    row[length++] = '\r';
    row[length++] = '\n';
    out.append(row, length);
}

QByteArray CsvBytes(const std::array<QString, ChannelCount>& names, const FrameTable& frames,
                    int frameCount)
{
    QByteArray out;
    // Only a capacity guess: about 20 bytes per name and 9 per value.
    out.reserve(ChannelCount * 20 + qsizetype(frameCount) * ChannelCount * 9);
    AppendCsvHeader(out, names);
    // Frames are numbered from 1; a frameCount of 0 gives the header alone.
    for (int j = 1; j <= frameCount; ++j) {
        AppendCsvRow(out, frames(j));
    }
    return out;
}
