// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <vector>

// The waterfall of a whole recording, pooled to a given count of columns as it is read (so
// an hour of audio takes no more memory than a minute), with the frames decoded from it.
struct RecordingWaterfall {
    struct Frame {
        double startSeconds;
        double endSeconds;
        double toneHz;
        bool complete;
    };
    std::vector<QList<float>> columnsDb;
    std::vector<Frame> frames;
    double totalSeconds = 0;
};

// Reads the recording at path; error tells why it could not be read (empty otherwise).
RecordingWaterfall ReadRecordingWaterfall(const QString& path, int columns, QString& error);
