// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/RecordingWaterfall.h"

#include "audio/AudioFileReader.h"
#include "audio/BeaconDecoder.h"
#include "listening/WaterfallColumns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

RecordingWaterfall ReadRecordingWaterfall(const QString& path, int columns, QString& error)
{
    RecordingWaterfall whole;
    AudioFileReader reader;
    // Open failures are reported with the reader's own message, and whole is returned with no
    // columns.
    if (!reader.open(path)) {
        error = reader.errorString();
        return whole;
    }
    const double rateHz = reader.sampleRateHz();
    // An empty file is an error, and the result keeps totalSeconds at 0.
    if (reader.totalFrames() <= 0) {
        error = QCoreApplication::translate("RecordingWaterfall", "%1 holds no audio")
                    .arg(QDir::toNativeSeparators(path));
        return whole;
    }
    whole.totalSeconds = double(reader.totalFrames()) / rateHz;
    // At 0.08 s a column, a 10-minute recording yields 7500 columns. For a picture of 750, target
    // = i·750/7500 = i/10, so each picture column pools ten. The floor of 1 covers recordings
    // under 0.08 s.
    const double columnsTotal = std::max(1.0, whole.totalSeconds / WaterfallColumns::ColumnSeconds);
    whole.columnsDb.assign(static_cast<size_t>(columns), {});

    BeaconDecoder decoder(rateHz);
    decoder.setFrameHandler([&whole](const HeardFrame& frame) {
        whole.frames.push_back(
            {frame.startSeconds, frame.endSeconds, frame.toneHz, frame.isComplete()});
    });
    WaterfallColumns spectra(rateHz);
    qint64 columnIndex = 0;
    const auto pool = [&](const SpectrumColumn& column) {
        const auto target = static_cast<size_t>(
            std::min<double>(columns - 1, double(columnIndex++) * columns / columnsTotal));
        QList<float>& pooled = whole.columnsDb[target];
        if (pooled.isEmpty()) {
            // The first column is copied, and later ones keep each row's maximum, so a short dah
            // still shows.
            pooled = QList<float>(column.levelsDb.begin(), column.levelsDb.end());
        } else {
            for (int row = 0; row < SpectrumColumn::Rows; ++row) {
                pooled[row] = std::max(pooled[row], column.levelsDb[static_cast<size_t>(row)]);
            }
        }
    };
    // read yields an empty block both at the end and on failure, and readError afterwards tells
    // which.
    for (std::span<const float> block = reader.read(); !block.empty(); block = reader.read()) {
        decoder.push(block);
        spectra.Push(block, pool);
    }
    if (reader.readError()) {
        error = reader.errorString();
        // On a read error the columns and frames read so far are dropped, and an empty
        // RecordingWaterfall is returned.
        return {};
    }
    // Flushes a frame still in progress to the frame handler before the result is returned.
    decoder.finish();
    // Columns that got no spectrum (a recording shorter than the picture) stay dark.
    for (QList<float>& column : whole.columnsDb) {
        if (column.isEmpty()) {
            column = QList<float>(SpectrumColumn::Rows, -160.0F);
        }
    }
    return whole;
}
