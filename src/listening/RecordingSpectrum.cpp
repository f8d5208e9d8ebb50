// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/RecordingSpectrum.h"

#include "audio/BeaconDecoder.h"
#include "listening/SpectrumColumns.h"

#include <QDir>
#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <memory>

RecordingSpectrum ReadRecordingSpectrum(const QString& path, int columns, QString& error)
{
    RecordingSpectrum whole;
    SF_INFO info{};
    // sf_close is the deleter, so the file is closed on every return below.
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info), &sf_close);
    if (!file) {
        error = QString::fromUtf8(sf_strerror(nullptr));
        return whole;
    }
    // Guards the divisions by the rate and the channel count below, and a file with no frames.
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0) {
        error = QStringLiteral("no audio in it");
        return whole;
    }
    const double rateHz = info.samplerate;
    whole.totalSeconds = double(info.frames) / rateHz;
    // columnsTotal estimates how many spectrum columns the whole file yields. It is at least 1 so
    // a very short file does not inflate the mapping. If the file yields twice as many columns as
    // the picture has, each picture column pools two.
    const double columnsTotal = std::max(1.0, whole.totalSeconds / SpectrumColumns::ColumnSeconds);
    whole.columnsDb.assign(static_cast<size_t>(columns), {});

    BeaconDecoder decoder(rateHz);
    decoder.setFrameHandler([&whole](const HeardFrame& frame) {
        whole.frames.push_back(
            {frame.startSeconds, frame.endSeconds, frame.toneHz, frame.isComplete()});
    });
    SpectrumColumns spectra(rateHz);
    qint64 columnIndex = 0;
    const auto pool = [&](const SpectrumColumn& column) {
        // The estimate can be passed by a column or so at the end, so the index is capped at the
        // last picture column.
        const auto target = static_cast<size_t>(
            std::min<double>(columns - 1, double(columnIndex++) * columns / columnsTotal));
        QList<float>& pooled = whole.columnsDb[target];
        // The first spectrum is copied, and later ones keep each row's maximum, so a short tone is
        // not lost in pooling.
        if (pooled.isEmpty()) {
            pooled = QList<float>(column.levelsDb.begin(), column.levelsDb.end());
        } else {
            for (int row = 0; row < SpectrumColumn::Rows; ++row) {
                pooled[row] = std::max(pooled[row], column.levelsDb[static_cast<size_t>(row)]);
            }
        }
    };

    constexpr sf_count_t BlockFrames = 8192;
    // Frames arrive interleaved and are averaged to mono: a stereo frame of 0.4 and 0.2 gives 0.3.
    std::vector<float> interleaved(static_cast<size_t>(BlockFrames * info.channels));
    std::vector<float> mono(static_cast<size_t>(BlockFrames));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), BlockFrames);
        // sf_readf_float returns 0 at the end of the file. A read that fails also ends the loop.
        if (got <= 0) {
            break;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) {
                sum += interleaved[static_cast<size_t>(i * info.channels + c)];
            }
            mono[static_cast<size_t>(i)] = sum / float(info.channels);
        }
        const std::span<const float> block(mono.data(), static_cast<size_t>(got));
        decoder.push(block);
        spectra.Push(block, pool);
    }
    // Flushes a frame still in progress to the frame handler.
    decoder.finish();
    // Columns that got no spectrum (a recording shorter than the picture) stay dark.
    for (QList<float>& column : whole.columnsDb) {
        if (column.isEmpty()) {
            // Such columns get -160 dB in every row.
            column = QList<float>(SpectrumColumn::Rows, -160.0F);
        }
    }
    return whole;
}
