// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/TextBytes.h"

ByteOrderMark DetectByteOrderMark(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        return {Encoding::Utf8, 3};
    }
    if (start.startsWith("\xFF\xFE")) {
        return {Encoding::Utf16LittleEndian, 2};
    }
    if (start.startsWith("\xFE\xFF")) {
        return {Encoding::Utf16BigEndian, 2};
    }
    return {Encoding::Utf8, 0};
}

qsizetype IncompleteUtf8Tail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back for its lead
        }
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}
