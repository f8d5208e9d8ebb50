// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings in every format libsndfile reads, written here by libsndfile (or sox for MP3),
// decoded by DecodeRecording into the beacon log.

#include "AudioTestKit.h"
#include "audio/AudioFileReader.h"
#include "audio/BeaconDecoder.h"
#include "audio/BeaconLog.h"
#include "audio/DecodeRecording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>

namespace {

// The lines the synth keyed, compared with the frame lines the decoding writes to the log.
struct Recording {
    std::vector<std::string> keyedLines;
};

// Writes one frame at 30 wpm to path in format, with channels copies of the audio.
Recording WriteRecording(const QString& path, int format, double rateHz, int channels)
{
    // The seed fixes the frame's content, so the keyed line and the decoded log can be compared
    // exactly.
    BeaconSynthOptions options;
    options.rateHz = rateHz;
    options.wordsPerMinute = 30;
    options.frames = 1;
    options.toneHz = 1000;
    options.leadSeconds = 1;
    options.seed = 8;
    BeaconSynth synth(options);
    const std::vector<float> mono = synth.renderAll();
    std::vector<float> interleaved;
    // Each mono sample is repeated once per channel, interleaved frame by frame: with 2 channels,
    // s0 s0 s1 s1.
    for (const float sample : mono) {
        interleaved.insert(interleaved.end(), std::size_t(channels), sample);
    }
    // For writing, libsndfile takes the rate, the channel count and the format from this struct,
    // so the rest is zeroed.
    SF_INFO info{};
    info.samplerate = int(rateHz);
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // With a null handle, sf_strerror reports why the last open failed.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file != nullptr) {
        // The count is in frames of `channels` samples each, so it is the mono length and not the
        // interleaved one.
        sf_writef_float(file, interleaved.data(), sf_count_t(mono.size()));
        sf_close(file);
    }
    return {{synth.frames()[0].line()}};
}

// Keeps only the frame lines, which start with "HI HI", and drops the header and any other line.
std::vector<std::string> FrameLinesOf(const QByteArray& log)
{
    std::vector<std::string> lines;
    for (const QByteArray& line : log.split('\n')) {
        if (line.startsWith("HI HI")) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

TEST(RecordingFormats, EveryFormatRateAndChannelCountDecodes)
{
    const struct Case {
        const char* name;
        const char* extension;
        int format;
        double rateHz;
        int channels;
    } cases[] = {
        {"WAV mono", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1},
        {"WAV stereo, 44.1 kHz", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
        {"WAV float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 16000, 1},
        {"AU", "au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 8000, 1},
        {"FLAC stereo", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2},
        {"Ogg Vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1},
        {"Opus 8 kHz", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 8000, 1},
        {"Opus 12 kHz", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 12000, 1},
        {"Opus 16 kHz stereo", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 16000, 2},
        {"Opus 24 kHz", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 24000, 1},
        {"Opus 48 kHz", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1},
    };
    // The directory and every file written in it go when dir is destroyed at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("pass.") + QLatin1String(c.extension));
        const Recording recording = WriteRecording(path, c.format, c.rateHz, c.channels);
        QByteArray log;
        QString error;
        double lastFraction = 0;
        // The first callback collects the log's bytes. The second receives the fraction of the
        // recording read and returns true to go on; the cancel test below shows that false stops
        // the decoding.
        const bool decoded = DecodeRecording(
            path, [&log](QByteArrayView bytes) { log += bytes; },
            [&lastFraction](double fraction) {
                lastFraction = fraction;
                return true;
            },
            error);
        ASSERT_TRUE(decoded) << error.toStdString();
        // Only the log's first line, up to the first newline, is taken as its header.
        EXPECT_TRUE(IsBeaconLogHeader(log.left(log.indexOf('\n'))));
        EXPECT_EQ(FrameLinesOf(log), recording.keyedLines);
        // Progress must reach exactly the whole recording by the last call.
        EXPECT_DOUBLE_EQ(lastFraction, 1.0);
    }
}

// Every frame heard, whole or in part, with where it began, reading the recording in blocks
// of blockFrames.
std::vector<std::string> HeardInBlocks(const QString& path, std::size_t blockFrames)
{
    AudioFileReader reader;
    EXPECT_TRUE(reader.open(path)) << reader.errorString().toStdString();
    BeaconDecoder decoder(reader.sampleRateHz());
    std::vector<std::string> heard;
    // Each frame is recorded with its start in seconds, so a block size that moved a frame's start
    // or changed its digits shows as a difference.
    decoder.setFrameHandler([&heard](const HeardFrame& frame) {
        heard.push_back(std::to_string(frame.startSeconds) + ' ' + HeardLine(frame));
    });
    // An empty block marks the end of the recording.
    for (;;) {
        const std::span<const float> block = reader.read(blockFrames);
        if (block.empty()) {
            break;
        }
        decoder.push(block);
    }
    // Frames still pending when the samples run out are only delivered by finish.
    decoder.finish();
    return heard;
}

TEST(RecordingFormats, TheSameFramesWhateverTheBlockSize)
{
    const struct Case {
        const char* extension;
        int format;
        bool heard; // lossy coding takes this frame below the decoder's depth
    } cases[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
        // Vorbis leaves this frame (in a fade at its start) at the edge: found where it
        // is keyed, its 24 groups decided, but no digit sure enough to write.
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
        {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In noise and fading, where the tone track and the decisions hang on every sample: the
    // programs, the window and a sound card each read in blocks of their own.
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.frames = 1;
    options.snrDb2500 = -5;
    options.fading = true;
    options.seed = 3; // a frame whose track, set once per block, differed in blocks of 65536
    BeaconSynth synth(options);
    const std::vector<float> samples = synth.renderAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString path = dir.filePath(QStringLiteral("pass.") + QLatin1String(c.extension));
        SF_INFO info{};
        info.samplerate = int(options.rateHz);
        info.channels = 1;
        info.format = c.format;
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
        sf_close(file);
        // Blocks of 8192 frames give the reference list, which must be non-empty exactly where the
        // case says the frame is heard.
        const std::vector<std::string> byDefault = HeardInBlocks(path, 8192);
        EXPECT_EQ(!byDefault.empty(), c.heard);
        // One frame a block, an odd size, and sizes both below and above the reference must all
        // give the same lines and starts.
        for (const std::size_t blockFrames : {1, 7, 4096, 65536}) {
            EXPECT_EQ(HeardInBlocks(path, blockFrames), byDefault)
                << blockFrames << " frames a block";
        }
    }
}

TEST(RecordingFormats, Mp3WrittenBySoxDecodes)
{
    // std::system returns non-zero when the shell cannot run sox, and the test is then skipped
    // rather than failed.
    if (std::system("sox -h >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "sox is not installed";
    }
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("pass.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("pass.mp3"));
    const Recording recording = WriteRecording(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1);
    // Both paths are single-quoted for the shell; sox chooses MP3 from the .mp3 extension.
    const QByteArray command =
        "sox '" + QFile::encodeName(wav) + "' '" + QFile::encodeName(mp3) + "' 2>/dev/null";
    if (std::system(command.constData()) != 0) {
        GTEST_SKIP() << "this sox writes no MP3";
    }
    QByteArray log;
    QString error;
    // No progress callback is passed here.
    ASSERT_TRUE(DecodeRecording(
        mp3, [&log](QByteArrayView bytes) { log += bytes; }, {}, error))
        << error.toStdString();
    EXPECT_EQ(FrameLinesOf(log), recording.keyedLines);
}

TEST(RecordingFormats, WhatIsNoRecordingIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    const struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"a text log", "HI HI 101 102\n"},
        {"a WAV header and nothing after it", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)},
        {"an empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses one file name, truncated on open, so the error must name that file.
        const QString path = dir.filePath(QStringLiteral("not-a-recording.wav"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        QByteArray log;
        QString error;
        EXPECT_FALSE(DecodeRecording(
            path, [&log](QByteArrayView bytes) { log += bytes; }, {}, error));
        EXPECT_TRUE(error.contains(QStringLiteral("not-a-recording.wav"))) << error.toStdString();
        // A refused file must leave the log untouched, with not even a header.
        EXPECT_TRUE(log.isEmpty());
    }
    // A missing file is refused by the reader itself, with its name in the error.
    AudioFileReader reader;
    EXPECT_FALSE(reader.open(dir.filePath(QStringLiteral("missing.wav"))));
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("missing.wav")));
}

TEST(RecordingFormats, CancelStopsTheDecoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pass.wav"));
    WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1);
    QString error = QStringLiteral("old");
    int calls = 0;
    // The progress callback returns false on its third call, and the decoding then reports
    // failure.
    EXPECT_FALSE(DecodeRecording(
        path, [](QByteArrayView) {}, [&calls](double) { return ++calls < 3; }, error));
    // A cancel is not an error: the old text is cleared and nothing takes its place.
    EXPECT_TRUE(error.isEmpty());
    // No further progress call comes after the one that cancelled.
    EXPECT_EQ(calls, 3);
}

} // namespace
