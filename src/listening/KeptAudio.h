// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <span>

struct sf_private_tag;

// The audio of a listening, kept as FLAC beside its log so that the pass can be decoded
// again later. The file is created new: an existing file of the name is never replaced.
class KeptAudio {
public:
    KeptAudio() = default;
    ~KeptAudio();
    KeptAudio(const KeptAudio&) = delete;
    KeptAudio& operator=(const KeptAudio&) = delete;

    bool Create(const QString& path, double rateHz, QString& error);
    bool Write(std::span<const float> monoSamples, QString& error);
    // Writes what libsndfile still holds and the stream's closing header: the file is whole.
    // A file that got no samples is removed.
    void Close();
    bool IsOpen() const { return file != nullptr; }

private:
    sf_private_tag* file = nullptr;
    QString path;
    bool wroteSamples = false;
};
