// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a log, and the same bytes as typed text: nothing may crash, and what the
// program then shows and writes must keep its shape.

#include "decoding/ChannelTable.h"
#include "decoding/FixedPoint.h"
#include "decoding/FrameScanner.h"
#include "decoding/LeadingNumber.h"
#include "loading/LogReader.h"
#include "loading/TypedText.h"
#include "presentation/CsvFormat.h"
#include "presentation/ReportFormat.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

void checkShapes(const Module1& module, QStringView boxText)
{
    require(module.FrameCount >= 0);
    std::array<QString, ChannelCount> names;
    std::array<ReportChannelLine, ChannelCount> lines;
    for (int k = 0; k < ChannelCount; ++k) {
        names[k] = module.Channels[k].Name;
        lines[k] = {names[k], QString(), module.Channels[k].Unit};
    }
    for (int i = 1; i <= module.FrameCount; ++i) {
        const FrameRecord& frame = module.Frames(i);
        require(frame.FrameText.size() == FrameTextLength);
        require(frame.FrameText.startsWith(u"HIHI "));
        for (int k = 0; k < ChannelCount; ++k) {
            lines[k] = {names[k], ShownValueText(frame.Values[k]), module.Channels[k].Unit};
        }
    }
    const QByteArray csv = CsvBytes(names, module.Frames, module.FrameCount);
    require(csv.count("\r\n") == module.FrameCount + 1);
    require(csv.count(';') == qsizetype(ChannelCount) * (module.FrameCount + 1));
    const QByteArray report = ReportBytes(boxText, lines);
    require(report.endsWith(" V\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    Module1 module;
    InitChannels(module);
    QString error;
    for (const bool join : {false, true}) {
        for (const bool leaveLastLine : {false, true}) {
            module.JoinSplitFrames = join;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            require(ScanLog(module, buffer, error, LogScanOptions{leaveLastLine}));
            checkShapes(module, QStringView());
        }
    }

    const QString typed = BoxTextFromDocument(QString::fromUtf8(bytes));
    ScanTypedText(module, typed);
    checkShapes(module, typed);

    const double number = LeadingNumber(typed);
    require(!FixedPointText(number, 2).isEmpty());
    return 0;
}
