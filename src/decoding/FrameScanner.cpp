// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FrameScanner.h"

#include "decoding/Calibration.h"
#include "decoding/LeadingNumber.h"
#include "decoding/LineNormaliser.h"
#include "decoding/PartialFrame.h"
#include "decoding/RunningText.h"

#include <algorithm>
#include <limits>

namespace {

// The two characters of channel k's raw field: positions 6 + 3k and 7 + 3k, from 1.
QStringView rawField(QStringView line, int channel)
{
    return line.mid(5 + 3 * channel, 2);
}

double rawReading(QStringView field)
{
    // Two plain digits, by far the most common field, need no general reading.
    const char16_t tens = field[0].unicode();
    const char16_t units = field[1].unicode();
    if (tens >= u'0' && tens <= u'9' && units >= u'0' && units <= u'9') {
        return (tens - u'0') * 10 + (units - u'0');
    }
    return LeadingNumber(field);
}

void buildFrameText(QStringView line, QString& text)
{
    text.resize(FrameTextLength); // reuses the record's storage on later loads
    QChar* out = text.data();
    for (int i = 0; i < 4; ++i) {
        *out++ = line[i];
    }
    for (int k = 0; k < ChannelCount; ++k) {
        *out++ = u' ';
        for (int i = 0; i < 3; ++i) {
            *out++ = line[4 + 3 * k + i];
        }
    }
}

} // namespace

bool IsFrameLine(QStringView normalisedLine)
{
    return normalisedLine.size() == FrameLineLength && normalisedLine.startsWith(u"HIHI");
}

bool CountsAsFrame(const Module1& module, QStringView normalisedLine)
{
    if (!IsFrameLine(normalisedLine)) {
        return false;
    }
    // "?" is Kelvory's own mark of a digit not heard: a line with one is a partial frame or
    // nothing, never a frame read with a value nobody heard.
    const std::optional<PartialFrameLine> partial =
        module.PartialFrames ? ReadPartialFrameLine(normalisedLine) : std::nullopt;
    if (!partial) {
        return !HoldsUnheardMark(normalisedLine);
    }
    return !partial->unknown.all();
}

void BeginScan(Module1& module)
{
    module.FrameCount = 0;
    ResetRunningText(module.Running);
}

void ScanLine(Module1& module, QStringView raw)
{
    QString& line = module.CurrentLine;
    if (line.capacity() < raw.size() || line.isDetached() == false) {
        line.reserve(std::max<qsizetype>(raw.size(), 128));
    }
    // Normalising never lengthens a line, so it fits the storage the line already has.
    line.resize(NormaliseLine(raw, reinterpret_cast<char16_t*>(line.data())));
    if (!module.JoinSplitFrames) {
        ScanNormalisedLine(module);
        return;
    }
    // A frame found in the line takes CurrentLine; the line's own text stays in this copy.
    const QString normalised = line;
    FeedRunningText(module, normalised);
    EndRunningLine(module, normalised);
}

void ScanNormalisedLine(Module1& module)
{
    if (CountsAsFrame(module, module.CurrentLine)) {
        ++module.FrameCount;
        DecodeFrame(module);
    }
}

void EndScan(Module1& module)
{
    ResetRunningText(module.Running);
}

void DecodeFrame(Module1& module)
{
    QStringView line = module.CurrentLine;
    FrameRecord& record = module.Frames(module.FrameCount);
    record.Unknown.reset();
    std::optional<PartialFrameLine> partial;
    if (module.PartialFrames) {
        partial = ReadPartialFrameLine(line);
    }
    if (partial) {
        line = partial->heardLine;
        record.Unknown = partial->unknown;
    }
    buildFrameText(line, record.FrameText);
    for (int k = 0; k < ChannelCount; ++k) {
        // A value not heard is no number; what shows a frame leaves it out.
        record.Values[k] = record.Unknown.test(std::size_t(k))
                               ? std::numeric_limits<double>::quiet_NaN()
                               : EngineeringValue(k, rawReading(rawField(line, k)));
    }
}
