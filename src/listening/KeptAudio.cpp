// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/KeptAudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

KeptAudio::~KeptAudio()
{
    Close();
}

bool KeptAudio::Create(const QString& newPath, double rateHz, QString& error)
{
    Close();
    path = newPath;
    wroteSamples = false;
    // O_EXCL: libsndfile alone would truncate a file that is there.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error =
            QCoreApplication::translate("KeptAudio", "%1 could not be created: %2")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(rateHz);
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr) {
        error = QCoreApplication::translate("KeptAudio", "%1 could not be created: %2")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sf_strerror(nullptr)));
        ::close(fd);
        QFile::remove(path);
        return false;
    }
    // Samples beyond full scale are clipped, not wrapped around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool KeptAudio::Write(std::span<const float> monoSamples, QString& error)
{
    if (file == nullptr) {
        return false;
    }
    const auto count = static_cast<sf_count_t>(monoSamples.size());
    wroteSamples = wroteSamples || count > 0;
    if (sf_writef_float(file, monoSamples.data(), count) != count) {
        error = QCoreApplication::translate("KeptAudio", "%1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sf_strerror(file)));
        return false;
    }
    return true;
}

void KeptAudio::Close()
{
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
        // libsndfile writes a FLAC stream's header with its first samples: without them the
        // file is empty, which no program reads as FLAC. There was nothing to keep.
        if (!wroteSamples) {
            QFile::remove(path);
        }
    }
}
