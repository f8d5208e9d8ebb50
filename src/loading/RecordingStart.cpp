// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/RecordingStart.h"

#include "loading/TextBytes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

bool LooksLikeText(QByteArrayView start)
{
    if (start.isEmpty()) {
        return false;
    }
    // FF FE is both the UTF-16 little-endian mark and a valid MPEG Layer I header: a log
    // saved by a Windows editor must stay a log.
    if (DetectByteOrderMark(start).length > 0) {
        return true;
    }
    // Tab, line feed, vertical tab, form feed, carriage return, a DOS end-of-file mark and
    // the escapes of a terminal's colours are what a saved text may hold; every recording's
    // header has a NUL or another control byte in its first fields.
    return std::none_of(start.begin(), start.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && !(byte >= 0x09 && byte <= 0x0D) && byte != 0x1A && byte != 0x1B;
    });
}

bool BeginsLikeMp3(QByteArrayView start)
{
    if (start.startsWith("ID3")) {
        return true;
    }
    // An MP3 without an ID3 tag begins with a frame's sync bits and its version and layer
    // bits: MPEG-1 (FB, FA), MPEG-2 (F3, F2) or MPEG-2.5 (E3, E2), Layer III, with or
    // without a checksum.
    if (start.size() >= 2 && static_cast<unsigned char>(start[0]) == 0xFF) {
        constexpr std::array<unsigned char, 6> layer3{0xFB, 0xFA, 0xF3, 0xF2, 0xE3, 0xE2};
        for (const unsigned char second : layer3) {
            if (static_cast<unsigned char>(start[1]) == second) {
                return true;
            }
        }
    }
    return false;
}

bool BeginsLikeRecording(QByteArrayView start)
{
    if (LooksLikeText(start)) {
        return false;
    }
    if (start.startsWith("RIFF") && start.size() >= 12 && start.sliced(8, 4) == "WAVE") {
        return true;
    }
    for (const char* magic : {"RF64", "fLaC", "OggS", ".snd"}) {
        if (start.startsWith(magic)) {
            return true;
        }
    }
    return BeginsLikeMp3(start);
}

bool IsRecordingFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false; // the loader then reports why it cannot be read
    }
    return BeginsLikeRecording(file.read(RecordingSignatureBytes));
}
