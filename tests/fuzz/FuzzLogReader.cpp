// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a log, and the same bytes as typed text: nothing may crash, and what the
// program then shows and writes must keep its shape.

#include "decoding/ChannelTable.h"
#include "decoding/FixedPoint.h"
#include "decoding/FrameScanner.h"
#include "decoding/LeadingNumber.h"
#include "loading/LogReader.h"
#include "loading/TypedText.h"
#include "loading/Windows1252.h"
#include "presentation/CsvFormat.h"
#include "presentation/ReportFormat.h"

#include <QBuffer>
#include <QStringDecoder>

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
    const std::array<QString, ChannelCount>& names = ChannelNames();
    std::array<ReportChannelLine, ChannelCount> lines;
    for (int k = 0; k < ChannelCount; ++k) {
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

// The log as one text by the whole-file rule, for a log without a UTF-16 mark: after a
// UTF-8 mark (left out) or without one, UTF-8 when every byte is valid UTF-8, else
// Windows-1252.
QString DecodeWhole(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    if (bytes.isValidUtf8()) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return utf8(bytes);
    }
    QString text;
    AppendDecodedWindows1252(text, bytes);
    return text;
}

// The reader's frames, set against the plainest reading: the whole text cut at every line
// end (CR LF, CR or LF) and each line scanned. Reading in chunks, cutting lines on bytes
// and passing over lines that cannot matter must change nothing.
void requireTheWholeRule(const Module1& read, const QString& text)
{
    Module1 whole;
    InitChannels(whole);
    whole.JoinSplitFrames = read.JoinSplitFrames;
    whole.PartialFrames = read.PartialFrames;
    BeginScan(whole);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
            ScanLine(whole, QStringView(text).mid(lineStart, i - lineStart));
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') {
                ++i;
            }
            lineStart = i + 1;
        }
    }
    EndScan(whole);
    require(read.FrameCount == whole.FrameCount);
    for (int i = 1; i <= whole.FrameCount; ++i) {
        const FrameRecord& frame = read.Frames(i);
        require(frame.FrameText == whole.Frames(i).FrameText);
        require(frame.Unknown == whole.Frames(i).Unknown);
        // A value not heard holds no number to compare.
        for (int k = 0; k < ChannelCount; ++k) {
            require(frame.Unknown.test(std::size_t(k)) ||
                    frame.Values[k] == whole.Frames(i).Values[k]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    Module1 module;
    InitChannels(module);
    QString error;
    for (const bool join : {false, true}) {
        for (const bool partial : {false, true}) {
            for (const bool leaveLastLine : {false, true}) {
                module.JoinSplitFrames = join;
                module.PartialFrames = partial;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                require(ScanLog(module, buffer, error, LogScanOptions{leaveLastLine}));
                checkShapes(module, QStringView());
                if (!leaveLastLine && !bytes.startsWith("\xFF\xFE") &&
                    !bytes.startsWith("\xFE\xFF")) {
                    requireTheWholeRule(module, DecodeWhole(bytes));
                }
            }
        }
    }

    const QString typed = BoxTextFromDocument(QString::fromUtf8(bytes));
    ScanTypedText(module, typed);
    checkShapes(module, typed);

    const double number = LeadingNumber(typed);
    require(!FixedPointText(number, 2).isEmpty());
    return 0;
}
