// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// How many bytes at the start of a file tell a recording from text: a recording's header
// holds binary fields well within them, where a text holds none.
inline constexpr qsizetype RecordingSignatureBytes = 512;

// Whether bytes, the start of a file, begin as a recording does: RIFF…WAVE, RF64, fLaC,
// OggS, ".snd", ID3, or an MPEG Layer III frame header, followed by binary bytes. A file is
// judged by its content, never by its name: bytes that begin with a byte-order mark, or
// that are all text (a log whose first word happens to be "ID3"), are never a recording.
bool BeginsLikeRecording(QByteArrayView start);

// Whether bytes begin as an MP3 does: an ID3 tag, or an MPEG Layer III frame header.
bool BeginsLikeMp3(QByteArrayView start);

// Whether bytes, the start of a file, are text: a byte-order mark, or no control character
// but the blanks and line ends a text holds.
bool LooksLikeText(QByteArrayView start);

// Whether path is a regular file (a link is judged by the file it leads to) whose content
// begins like a recording. A FIFO or a device is never opened: it is no recording.
bool IsRecordingFile(const QString& path);
