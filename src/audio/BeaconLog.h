// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeardFrame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The text of the log the decoder writes (UTF-8, LF line ends).

// "# Kelvory 0.9 beacon log of pass1.wav\n"
QByteArray BeaconLogHeader(const QString& sourceName);

// True for what BeaconLogHeader writes (any version, any source).
bool IsBeaconLogHeader(QByteArrayView firstLine);

// True for every line BeaconLogLines writes (its comment lines and frame lines, also those
// with "?" for a digit not heard), without its line end.
bool IsBeaconLogLine(QByteArrayView line);

// The comment line, then the frame line "HI HI 1nn … 6nn" when the frame is complete, or
// else its partial frame line, "?" for each digit not sure on its own, when it has a value
// whose two digits are.
// Times as h:mm:ss from the start of the recording, or, when recordingStartUtc is valid, as
// UTC date and time.
QByteArray BeaconLogLines(const HeardFrame& frame, const QDateTime& recordingStartUtc = {});
