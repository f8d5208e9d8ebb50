// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// The encodings a log's bytes may be in.
enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

struct ByteOrderMark {
    Encoding encoding;
    qsizetype length; // 0 when the bytes begin with no mark: UTF-8 is then only a guess
};

// The byte-order mark at the start of bytes.
ByteOrderMark DetectByteOrderMark(QByteArrayView start);

// How many bytes at the end of bytes begin a UTF-8 sequence that is cut short there.
qsizetype IncompleteUtf8Tail(QByteArrayView bytes);

// Whether every byte is below 0x80. Many bytes at a time: a log is mostly ASCII.
bool IsAscii(QByteArrayView bytes);

// Where the first byte at or after from that is not ASCII stands, or the size of bytes.
qsizetype FirstNonAscii(QByteArrayView bytes, qsizetype from);

// QByteArrayView::isValidUtf8 (the Unicode standard's well-formed sequences: no overlong
// forms, no surrogates, nothing past U+10FFFF), with runs of ASCII passed over many bytes
// at a time.
bool IsValidUtf8(QByteArrayView bytes);

// How many bytes at the start of bytes are whole, well-formed UTF-8 characters: the length
// of bytes when all of them are, else where the first byte that is not begins (which may
// be a character cut short at the end).
qsizetype ValidUtf8Length(QByteArrayView bytes);

// One UTF-16 code unit from its two bytes in the given order.
inline char16_t Utf16Unit(unsigned char first, unsigned char second, bool littleEndian)
{
    return static_cast<char16_t>(littleEndian ? first | second << 8 : first << 8 | second);
}
