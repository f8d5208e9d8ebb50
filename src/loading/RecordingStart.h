// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// How many bytes at the start of a file tell a recording from text.
inline constexpr qsizetype RecordingSignatureBytes = 12;

// Whether bytes, the start of a file, begin as a recording does: RIFF…WAVE, RF64, fLaC,
// OggS, ".snd", ID3, or an MPEG Layer III frame header. A file is judged by its content,
// never by its name, and bytes that begin with a byte-order mark are always text.
bool BeginsLikeRecording(QByteArrayView start);

// Whether path is a regular file (a link is judged by the file it leads to) whose content
// begins like a recording. A FIFO or a device is never opened: it is no recording.
bool IsRecordingFile(const QString& path);
