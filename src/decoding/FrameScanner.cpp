// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FrameScanner.h"

#include "decoding/Calibration.h"
#include "decoding/LeadingNumber.h"

#include <QChar>

namespace {

constexpr char16_t SlashedZero = u'\u00D8'; // "Ø", how many operators write a zero

// Upper-cases one UTF-16 unit outside ASCII into exactly one unit. Surrogates are left to
// the caller, which maps the pair as one character.
char16_t upperCaseUnit(char16_t c)
{
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(c));
    return QChar::requiresSurrogates(upper) ? c : static_cast<char16_t>(upper);
}

// Writes the normalised form of raw into out (which must hold raw.size() units) and
// returns its length. Plain ASCII, the bulk of any log, takes the short branch.
qsizetype normalise(QStringView raw, char16_t* out)
{
    const char16_t* in = raw.utf16();
    const qsizetype size = raw.size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < size; ++i) {
        char16_t c = in[i];
        if (c < 0x80) {
            if (c == u' ') {
                continue;
            }
            if (static_cast<char16_t>(c - u'a') < 26) {
                c = static_cast<char16_t>(c - (u'a' - u'A'));
            }
            out[length++] = c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, in[i + 1]));
            if (QChar::requiresSurrogates(upper)) {
                out[length++] = QChar::highSurrogate(upper);
                out[length++] = QChar::lowSurrogate(upper);
            } else {
                out[length++] = c;
                out[length++] = in[i + 1];
            }
            ++i;
        } else {
            const char16_t upper = upperCaseUnit(c);
            out[length++] = upper == SlashedZero ? u'0' : upper;
        }
    }
    return length;
}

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

void ScanLine(Module1& module, QStringView raw)
{
    QString& line = module.CurrentLine;
    line.resize(raw.size()); // keeps its storage when it shrinks, so short lines allocate nothing
    const qsizetype length = normalise(raw, reinterpret_cast<char16_t*>(line.data()));
    line.truncate(length);

    if (IsFrameLine(line)) {
        ++module.FrameCount;
        DecodeFrame(module);
    }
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
