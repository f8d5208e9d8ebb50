// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFileReader.h"

#include <QDir>

#include <sndfile.h>

#include <unistd.h>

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
}

bool AudioFileReader::takeHandle(SNDFILE* opened, const QString& shownName)
{
    name = shownName;
    if (opened == nullptr) {
        error = QStringLiteral("cannot read '%1' as a recording: %2")
                    .arg(name, QString::fromUtf8(sf_strerror(nullptr)));
        return false;
    }
    SF_INFO info{};
    sf_command(opened, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
    handle = opened;
    return true;
}

namespace {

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

} // namespace

bool AudioFileReader::open(const QString& path)
{
    close();
    error.clear();
    SF_INFO info{};
    const QByteArray local = QFile::encodeName(path);
    SNDFILE* opened = sf_open(local.constData(), SFM_READ, &info);
    if (!takeHandle(opened, QDir::toNativeSeparators(path))) {
        return false;
    }
    rateHz = info.samplerate;
    channels = info.channels;
    frames = info.seekable ? std::int64_t(info.frames) : -1;
    format = FormatName(info.format);
    if (rateHz <= 0 || channels <= 0) {
        error = QStringLiteral("cannot read '%1' as a recording: no samples").arg(name);
        close();
        return false;
    }
    return true;
}

bool AudioFileReader::openStandardInput()
{
    close();
    error.clear();
    SF_INFO info{};
    SNDFILE* opened = sf_open_fd(STDIN_FILENO, SFM_READ, &info, SF_FALSE);
    if (!takeHandle(opened, QStringLiteral("standard input"))) {
        return false;
    }
    rateHz = info.samplerate;
    channels = info.channels;
    frames = -1;
    format = FormatName(info.format);
    return true;
}

bool AudioFileReader::openStandardInputRaw(int sampleRateHz)
{
    close();
    error.clear();
    SF_INFO info{};
    info.samplerate = sampleRateHz;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_CPU;
    SNDFILE* opened = sf_open_fd(STDIN_FILENO, SFM_READ, &info, SF_FALSE);
    if (!takeHandle(opened, QStringLiteral("standard input"))) {
        return false;
    }
    rateHz = sampleRateHz;
    channels = 1;
    frames = -1;
    format = FormatName(info.format);
    return true;
}

std::span<const float> AudioFileReader::read(std::size_t maxFrames)
{
    if (handle == nullptr) {
        return {};
    }
    interleaved.resize(maxFrames * std::size_t(channels));
    const sf_count_t got = sf_readf_float(handle, interleaved.data(), sf_count_t(maxFrames));
    if (got <= 0) {
        if (sf_error(handle) != SF_ERR_NO_ERROR) {
            hadReadError = true;
            error = QStringLiteral("cannot read '%1': %2")
                        .arg(name, QString::fromUtf8(sf_strerror(handle)));
        }
        return {};
    }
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
