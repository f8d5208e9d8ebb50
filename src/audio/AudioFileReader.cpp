// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFileReader.h"

#include "QuietStandardError.h"
#include "SampleRateRange.h"
#include "StreamPeek.h"
#include "loading/RecordingStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A block of interleaved samples never takes more than this, so a header that claims tens
// of thousands of channels costs reads of fewer frames, not gigabytes.
constexpr std::size_t MaxInterleavedSamples = std::size_t(1) << 16;

QString tr(const char* text)
{
    return QCoreApplication::translate("AudioFileReader", text);
}

QString FormatName(int format)
{
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    QString text;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 && major.name) {
        text = QString::fromUtf8(major.name);
    }
    SF_FORMAT_INFO minor{};
    minor.format = format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &minor, sizeof minor) == 0 && minor.name) {
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromUtf8(minor.name);
    }
    return text;
}

bool IsFifo(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// The bytes of one sample of the PCM and companded encodings, which can be read raw; 0 for
// the others (ADPCM and the like have blocks of their own).
int BytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

} // namespace

AudioFileReader::~AudioFileReader()
{
    close();
}

void AudioFileReader::close()
{
    if (handle != nullptr) {
        sf_close(handle);
        handle = nullptr;
    }
    if (ownsFd && fd >= 0) {
        ::close(fd);
    }
    fd = -1;
    ownsFd = false;
}

bool AudioFileReader::fail(const QString& reason)
{
    error = tr("cannot read '%1' as a recording: %2").arg(name, reason);
    close();
    return false;
}

bool AudioFileReader::open(const QString& path)
{
    close();
    error.clear();
    name = QDir::toNativeSeparators(path);
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) {
        error = tr("cannot read '%1': %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    fd = opened;
    ownsFd = true;
    return openDescriptor(fd, PeekAhead(fd, RecordingSignatureBytes));
}

bool AudioFileReader::openStandardInput()
{
    close();
    error.clear();
    name = tr("standard input");
    fd = STDIN_FILENO;
    return openDescriptor(fd, PeekAhead(fd, RecordingSignatureBytes));
}

bool AudioFileReader::openStandardInputRaw(int sampleRateHz)
{
    close();
    error.clear();
    name = tr("standard input");
    fd = STDIN_FILENO;
    if (!IsDecodableSampleRate(sampleRateHz)) {
        return fail(SampleRateProblem(sampleRateHz));
    }
    SF_INFO info{};
    info.samplerate = sampleRateHz;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_CPU;
    handle = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (handle == nullptr) {
        return fail(QString::fromUtf8(sf_strerror(nullptr)));
    }
    rateHz = sampleRateHz;
    channels = 1;
    frames = -1;
    format = FormatName(info.format);
    return true;
}

bool AudioFileReader::openDescriptor(int descriptor, const QByteArray& start)
{
    if (LooksLikeText(start)) {
        error = tr("'%1' is text, not a recording").arg(name);
        close();
        return false;
    }
    const bool pipe = IsFifo(descriptor);
    if (pipe && start.startsWith("fLaC")) {
        // libsndfile's FLAC decoder seeks; on a pipe it only says it lost sync.
        return fail(tr("FLAC cannot be read from a pipe; give a file or WAV/AU/raw on the pipe"));
    }
    mpeg = BeginsLikeMp3(start);
    SF_INFO info{};
    {
        const QuietStandardError quiet(mpeg);
        handle = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    }
    if (handle == nullptr) {
        // For an MP3 it cannot make sense of, the library guesses at a missing file or a pipe.
        return fail(mpeg ? tr("damaged MP3 file") : QString::fromUtf8(sf_strerror(nullptr)));
    }
    rateHz = info.samplerate;
    channels = info.channels;
    frames = info.seekable ? std::int64_t(info.frames) : -1;
    format = FormatName(info.format);
    if (const QString problem = SampleRateProblem(rateHz); !problem.isEmpty()) {
        return fail(problem);
    }
    if (channels <= 0) {
        return fail(tr("no samples"));
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool lengthField =
        major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_AU;
    // A recorder that was stopped before it wrote its header's length leaves 0 there (an
    // unknown length is written as all ones, which the library reads to the end).
    if (lengthField && info.frames == 0) {
        if (!info.seekable) {
            streamWithoutLength = true;
            return true;
        }
        const off_t dataOffset = ::lseek(descriptor, 0, SEEK_CUR);
        return readWithoutLength(start, std::int64_t(dataOffset));
    }
    return true;
}

// Reads the samples after the header to the end of the file, as raw samples of the header's
// encoding, rate and channels.
bool AudioFileReader::readWithoutLength(const QByteArray& start, std::int64_t dataOffset)
{
    SF_INFO header{};
    sf_command(handle, SFC_GET_CURRENT_SF_INFO, &header, sizeof header);
    struct stat status {};
    const int sampleBytes = BytesPerSample(header.format);
    if (dataOffset <= 0 || ::fstat(fd, &status) != 0 || status.st_size <= dataOffset) {
        return true; // nothing follows the header: a recording of no audio
    }
    if (sampleBytes == 0) {
        return fail(tr("its header gives the audio no length, and its encoding cannot be read "
                       "without one"));
    }
    // WAV is little-endian unless it is RIFX; AU is big-endian unless it is the rare ".dns".
    const bool bigEndian = start.startsWith("RIFX") || start.startsWith(".snd");
    SF_INFO raw{};
    raw.samplerate = header.samplerate;
    raw.channels = header.channels;
    raw.format = SF_FORMAT_RAW | (header.format & SF_FORMAT_SUBMASK) |
                 (bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE);
    sf_close(handle);
    handle = nullptr;
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    handle = sf_open_fd(fd, SFM_READ, &raw, SF_FALSE);
    if (handle == nullptr) {
        return fail(QString::fromUtf8(sf_strerror(nullptr)));
    }
    sf_count_t offset = dataOffset;
    if (sf_command(handle, SFC_SET_RAW_START_OFFSET, &offset, sizeof offset) != 0) {
        return fail(QString::fromUtf8(sf_strerror(handle)));
    }
    frames = (std::int64_t(status.st_size) - dataOffset) / (std::int64_t(sampleBytes) * channels);
    return true;
}

std::span<const float> AudioFileReader::read(std::size_t maxFrames)
{
    if (handle == nullptr) {
        return {};
    }
    maxFrames = std::clamp<std::size_t>(
        maxFrames, 1, std::max<std::size_t>(1, MaxInterleavedSamples / std::size_t(channels)));
    interleaved.resize(maxFrames * std::size_t(channels));
    sf_count_t got = 0;
    {
        const QuietStandardError quiet(mpeg);
        got = sf_readf_float(handle, interleaved.data(), sf_count_t(maxFrames));
    }
    if (got <= 0) {
        if (sf_error(handle) != SF_ERR_NO_ERROR) {
            hadReadError = true;
            error = tr("cannot read '%1': %2").arg(name, QString::fromUtf8(sf_strerror(handle)));
        } else if (streamWithoutLength && framesRead == 0) {
            // The header said no audio; anything still waiting on the stream says otherwise.
            char next = 0;
            if (::read(fd, &next, 1) == 1) {
                hadReadError = true;
                error = tr("cannot read '%1': its header gives the audio no length, so the "
                           "audio after it cannot be read from a pipe; give a file")
                            .arg(name);
            }
        }
        return {};
    }
    framesRead += got;
    mono.resize(std::size_t(got));
    const float scale = 1.0f / float(channels);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += interleaved[i * std::size_t(channels) + std::size_t(c)];
        }
        mono[i] = sum * scale;
    }
    return mono;
}
