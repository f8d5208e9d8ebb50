// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>

#include <functional>

// Reads another device and reports how far the reading has come. The log reader reads a
// log that proves not to be UTF-8 a second time from the start, so a seek back adds the
// bytes to be read again to the total. When the report answers false (the user cancelled),
// the read fails.
class ProgressDevice : public QIODevice {
    Q_OBJECT

public:
    // Answers whether to go on.
    using Report = std::function<bool(qint64 doneBytes, qint64 totalBytes)>;

    ProgressDevice(QIODevice& source, Report report);

    bool isSequential() const override { return source.isSequential(); }
    qint64 size() const override { return source.size(); }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source;
    Report report;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
};
