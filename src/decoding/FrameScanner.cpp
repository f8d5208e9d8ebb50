// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FrameScanner.h"

#include "decoding/Calibration.h"
#include "decoding/LeadingNumber.h"
#include "decoding/LineNormaliser.h"

#include <algorithm>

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

bool beginsAFrame(QStringView normalisedLine)
{
    return normalisedLine.startsWith(u"HIHI");
}

void countAndDecode(Module1& module)
{
    ++module.FrameCount;
    DecodeFrame(module);
}

// The rule for one normalised line on its own: a frame, or, when frames may be split, the
// beginning of one.
void scanAlone(Module1& module)
{
    const QString& line = module.CurrentLine;
    if (IsFrameLine(line)) {
        countAndDecode(module);
    } else if (module.JoinSplitFrames && line.size() < FrameLineLength && beginsAFrame(line)) {
        module.JoinedLine.reserve(FrameLineLength);
        module.JoinedLine.append(line);
    }
}

// Joins CurrentLine to the frame being joined, if one is. Returns whether the line was
// taken; a line that ends the attempt is not, and is left to be scanned as usual.
bool continueJoinedFrame(Module1& module)
{
    QString& joined = module.JoinedLine;
    if (joined.isEmpty()) {
        return false;
    }
    const QString& line = module.CurrentLine;
    if (line.isEmpty() || beginsAFrame(line) || joined.size() + line.size() > FrameLineLength) {
        joined.truncate(0);
        return false;
    }
    joined.append(line);
    if (joined.size() == FrameLineLength) {
        // The frame's line is the joined text.
        module.CurrentLine.swap(joined);
        joined.truncate(0);
        countAndDecode(module);
    }
    return true;
}

} // namespace

bool IsFrameLine(QStringView normalisedLine)
{
    return normalisedLine.size() == FrameLineLength && normalisedLine.startsWith(u"HIHI");
}

void BeginScan(Module1& module)
{
    module.FrameCount = 0;
    module.JoinedLine.truncate(0);
}

void ScanLine(Module1& module, QStringView raw)
{
    QString& line = module.CurrentLine;
    if (line.capacity() < raw.size() || line.isDetached() == false) {
        line.reserve(std::max<qsizetype>(raw.size(), 128));
    }
    // Normalising never lengthens a line, so it fits the storage the line already has.
    line.resize(NormaliseLine(raw, reinterpret_cast<char16_t*>(line.data())));
    ScanNormalisedLine(module);
}

void ScanNormalisedLine(Module1& module)
{
    if (module.JoinSplitFrames && continueJoinedFrame(module)) {
        return;
    }
    scanAlone(module);
}

void EndScan(Module1& module)
{
    module.JoinedLine.truncate(0);
}

void DecodeFrame(Module1& module)
{
    const QStringView line = module.CurrentLine;
    FrameRecord& record = module.Frames(module.FrameCount);
    buildFrameText(line, record.FrameText);
    for (int k = 0; k < ChannelCount; ++k) {
        record.Values[k] = EngineeringValue(k, rawReading(rawField(line, k)));
    }
}
