// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/Windows1252.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace {

// Bytes 0x80 to 0x9F. The five bytes the code page leaves undefined map to the C1 control
// of the same value, so that every byte reads as some character and writes back unchanged.
constexpr std::array<char16_t, 32> highControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t decodeByte(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? highControlRange[byte - 0x80] : char16_t(byte);
}

char encodeUnit(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    const auto found = std::find(highControlRange.begin(), highControlRange.end(), c);
    if (found != highControlRange.end()) {
        return static_cast<char>(0x80 + (found - highControlRange.begin()));
    }
    return '?';
}

} // namespace

void AppendDecodedWindows1252(QString& out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    for (const char byte : bytes) {
        *dst++ = decodeByte(static_cast<unsigned char>(byte));
    }
}

void AppendWindows1252(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            *dst++ = static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(src[i + 1])) {
            *dst++ = '?'; // one character outside the code page, two UTF-16 units
            ++i;
        } else {
            *dst++ = encodeUnit(c);
        }
    }
    out.truncate(dst - out.constData());
}
