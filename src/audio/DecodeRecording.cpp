// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodeRecording.h"

#include "AudioFileReader.h"
#include "BeaconDecoder.h"
#include "BeaconLog.h"

#include <QCoreApplication>

bool DecodeRecording(const QString& path,
                     const std::function<void(QByteArrayView logBytes)>& writeLog,
                     const std::function<bool(double fractionRead)>& progress, QString& error)
{
    error.clear();
    AudioFileReader reader;
    if (!reader.open(path)) {
        error = reader.errorString();
        return false;
    }
    writeLog(BeaconLogHeader(path));
    BeaconDecoder decoder(reader.sampleRateHz());
    decoder.setFrameHandler(
        [&writeLog](const HeardFrame& frame) { writeLog(BeaconLogLines(frame)); });
    const double total = double(reader.totalFrames());
    double read = 0;
    for (;;) {
        const std::span<const float> block = reader.read();
        if (block.empty()) {
            break;
        }
        decoder.push(block);
        read += double(block.size());
        // With no known length (total 0) progress stays at 0 until the end, and min keeps it at 1
        // if more frames arrive than counted. Cancelling returns false with error still empty and
        // skips finish, so a frame still being heard is never written.
        if (progress && !progress(total > 0 ? std::min(1.0, read / total) : 0.0)) {
            return false;
        }
    }
    // A read error ends the loop like the end of the file, so it is checked here before finish.
    if (reader.readError()) {
        error = reader.errorString();
        return false;
    }
    // Decodes what the audio still holds and writes a frame heard only in part.
    decoder.finish();
    if (progress && !progress(1.0)) {
        return false;
    }
    return true;
}
