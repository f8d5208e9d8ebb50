// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Writes line into digits, as long as line, with each slashed zero ("Ø" or "ø") as the
// digit 0: in UTF-8 (utf8) its two bytes become "0 ", in Windows-1252 its byte "0". False,
// leaving digits undefined, when another byte outside ASCII is there. The line then scans as
// ASCII: a blank is left out wherever the scan reads a line, as the zero's second byte is.
// A hand-copied log has a slashed zero on one line in five, and this spares those lines
// the decoder and normalising one character at a time.
bool SlashedZerosAsDigits(QByteArrayView line, bool utf8, QByteArray& digits);
