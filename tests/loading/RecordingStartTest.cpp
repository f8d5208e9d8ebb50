// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/RecordingStart.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a byte array from numeric values, so that bytes above 0x7F, such as the 0xFF that starts
// an MPEG frame header, and zero bytes can be listed plainly. A string literal would need escapes,
// and one holding a zero would stop there.
QByteArray Bytes(std::initializer_list<unsigned char> bytes)
{
    QByteArray result;
    for (const unsigned char byte : bytes) {
        // Each value is narrowed to char; a value above 127 becomes a negative char with the same
        // bit pattern, so the stored byte is unchanged.
        result += char(byte);
    }
    return result;
}

TEST(RecordingStart, TellsRecordingsFromText)
{
    // Where a magic holds zero bytes the case passes an explicit length, since a QByteArray built
    // from a bare literal stops at its first zero byte. For example, "RIFF\x24\x10\0\0WAVEfmt "
    // with 16 keeps all sixteen bytes, while "RIFF\x24\x10" has no length and keeps six, ending
    // before the form type.
    const struct Case {
        const char* name;
        QByteArray start;
        bool recording;
    } cases[] = {
        {"WAV", QByteArray("RIFF\x24\x10\0\0WAVEfmt ", 16), true},
        {"RIFF that is no WAVE (an AVI)", QByteArray("RIFF\x24\x10\0\0AVI LIST", 16), false},
        {"RIFF cut before its form type", "RIFF\x24\x10", false},
        {"RF64", QByteArray("RF64\xff\xff\xff\xffWAVEds64\x1c\0\0\0", 20), true},
        {"FLAC", QByteArray("fLaC\0\0\0\x22", 8), true},
        {"Ogg (Vorbis or Opus)", QByteArray("OggS\0\x02", 6), true},
        {"AU", QByteArray(".snd\0\0\0\x18", 8), true},
        {"MP3 with an ID3 tag", QByteArray("ID3\x04\0", 5), true},
        {"MPEG-1 Layer III", Bytes({0xFF, 0xFB, 0x90, 0x64, 0}), true},
        {"MPEG-1 Layer III with a checksum", Bytes({0xFF, 0xFA, 0x90, 0}), true},
        {"MPEG-2 Layer III", Bytes({0xFF, 0xF3, 0x40, 0}), true},
        {"MPEG-2 Layer III with a checksum", Bytes({0xFF, 0xF2, 0x40, 0}), true},
        {"MPEG-2.5 Layer III", Bytes({0xFF, 0xE3, 0x18, 0}), true},
        {"MPEG-2.5 Layer III with a checksum", Bytes({0xFF, 0xE2, 0x18, 0}), true},
        // FF FE is the UTF-16 mark and also an MPEG Layer I header: a log stays a log.
        {"UTF-16 little-endian mark", Bytes({0xFF, 0xFE, 'H', 0, 'I', 0}), false},
        {"UTF-16 big-endian mark", Bytes({0xFE, 0xFF, 0, 'H', 0, 'I'}), false},
        {"UTF-8 mark before a magic", "\xEF\xBB\xBFRIFF\0\0\0\0WAVE", false},
        {"MPEG Layer II header", Bytes({0xFF, 0xFD, 0x90, 0}), false},
        {"a lone FF", Bytes({0xFF}), false},
        {"a frame line", "HI HI 101 102 103", false},
        {"a magic word later in the line", "xRIFF\0\0\0\0WAVE", false},
        // Each magic a byte in: a note that mentions a format is no recording of it.
        {"RF64 after the first byte", " RF64\xff\xff\xff\xffWAVE", false},
        {"fLaC after the first byte", "#fLaC files too", false},
        {"OggS after the first byte", "(OggS pages)", false},
        {".snd after the first byte", "a.snd file", false},
        {"ID3 after the first byte", "#ID3 tag kept", false},
        {"lower-case magic", "flac\0\0\0\x22", false},
        // A log whose first word happens to be a magic word: all its bytes are text.
        {"a text beginning with ID3", "ID3 and more notes\r\nHI HI 101 102", false},
        {"a text beginning with .snd", ".snd file notes\r\n", false},
        {"a text beginning with OggS", "OggS\tnotes\n", false},
        {"a text beginning with fLaC", "fLaC\r\n", false},
        {"a text beginning with RIFF and WAVE", "RIFF....WAVE fmt notes\n", false},
        {"a text beginning with an MP3 frame's bytes", "\xFF\xFB caf\xE9\n", false},
        {"nothing", "", false},
    };
    // EXPECT rather than ASSERT, so every failing case is reported by name in one run.
    for (const Case& c : cases) {
        EXPECT_EQ(BeginsLikeRecording(c.start), c.recording) << c.name;
    }
}

// An ASSERT inside this void helper returns only from the helper, not from the calling test, which
// then goes on with whatever was written.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Names and extensions are set against content: a .txt file holding a WAV header must count as a
// recording, and a .wav file holding a frame line must not. An empty file, a missing path and a
// directory all give false.
TEST(RecordingStart, JudgesFilesByContentNotName)
{
    QTemporaryDir folder;
    const QByteArray wave("RIFF\x24\x10\0\0WAVEfmt ", 16);
    Write(folder.filePath(u"pass1.txt"_qs), wave);
    Write(folder.filePath(u"pass2.wav"_qs), "HI HI 101\r\n");
    Write(folder.filePath(u"empty.wav"_qs), "");
    // On Unix QFile::link makes a symbolic link, so the recording answer for link.log must come
    // from its target's bytes.
    ASSERT_TRUE(QFile::link(folder.filePath(u"pass1.txt"_qs), folder.filePath(u"link.log"_qs)));

    EXPECT_TRUE(IsRecordingFile(folder.filePath(u"pass1.txt"_qs)));
    EXPECT_TRUE(IsRecordingFile(folder.filePath(u"link.log"_qs)));
    EXPECT_FALSE(IsRecordingFile(folder.filePath(u"pass2.wav"_qs)));
    EXPECT_FALSE(IsRecordingFile(folder.filePath(u"empty.wav"_qs)));
    EXPECT_FALSE(IsRecordingFile(folder.filePath(u"missing.wav"_qs)));
    EXPECT_FALSE(IsRecordingFile(folder.path()));
}

TEST(RecordingStart, AFifoIsNeverARecording)
{
    QTemporaryDir folder;
    const QByteArray fifo = QFile::encodeName(folder.filePath(u"live.wav"_qs));
    // mkfifo makes a named pipe, readable only by the owner, that reads as a recording by its .wav
    // name only.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // A writer holding a WAV header, so that a check that opened and read the FIFO would
    // answer at once (and wrongly) instead of waiting for a writer.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The reader end is opened first: a non-blocking write-only open of a FIFO fails with no
    // reader open.
    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // The sixteen header bytes wait in the pipe's buffer until something reads them.
    ASSERT_EQ(::write(writer, "RIFF\x24\x10\0\0WAVEfmt ", 16), 16);

    EXPECT_FALSE(IsRecordingFile(QFile::decodeName(fifo)));

    ::close(writer);
    ::close(reader);
}

} // namespace
