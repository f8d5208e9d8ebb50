// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/CsvFormat.h"

#include "decoding/FixedPoint.h"
#include "loading/Windows1252.h"

namespace {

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
    for (const double value : frame.Values) {
        AppendFixedPoint(out, value, CsvDecimals);
        out.append(';');
    }
    out.append("\r\n");
}

QByteArray CsvBytes(const std::array<QString, ChannelCount>& names, const FrameTable& frames,
                    int frameCount)
{
    QByteArray out;
    out.reserve(ChannelCount * 20 + qsizetype(frameCount) * ChannelCount * 9);
    AppendCsvHeader(out, names);
    for (int j = 1; j <= frameCount; ++j) {
        AppendCsvRow(out, frames(j));
    }
    return out;
}
