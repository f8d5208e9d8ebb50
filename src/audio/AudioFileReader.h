// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

struct sf_private_tag;

// Reads a recording with libsndfile, a block at a time, mixed down to one channel: a file,
// or standard input (a WAV or AU stream, or raw 16-bit mono samples at a given rate). Every
// way in checks the same things before anything is set up: the bytes are no text, the
// sample rate is one the decoder takes, and a block never takes more than a bounded buffer
// whatever the header claims.
class AudioFileReader {
public:
    AudioFileReader() = default;
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // False with the reason in errorString() (naming the file and the reason).
    bool open(const QString& path);
    bool openStandardInput();                    // a WAV or AU stream
    bool openStandardInputRaw(int sampleRateHz); // raw signed 16-bit mono, native order

    double sampleRateHz() const { return rateHz; }
    int channelCount() const { return channels; }
    std::int64_t totalFrames() const { return frames; } // -1 when not known (a stream)
    QString formatName() const { return format; }
    QString errorString() const { return error; }

    // Reads up to maxFrames sample frames, mixed to mono, into a block owned by the reader
    // (valid until the next call). Empty at the end, or on a read error (then readError()).
    std::span<const float> read(std::size_t maxFrames = 8192);
    bool readError() const { return hadReadError; }

private:
    bool openDescriptor(int descriptor, const QByteArray& start);
    bool readWithoutLength(const QByteArray& start, std::int64_t dataOffset);
    bool fail(const QString& reason);
    void close();

    sf_private_tag* handle = nullptr;
    int fd = -1;
    bool ownsFd = false;
    bool mpeg = false; // its decoder reports damage on standard error itself
    bool streamWithoutLength = false;
    std::int64_t framesRead = 0;
    QString name;
    double rateHz = 0;
    int channels = 0;
    std::int64_t frames = -1;
    QString format;
    QString error;
    bool hadReadError = false;
    std::vector<float> interleaved;
    std::vector<float> mono;
};
