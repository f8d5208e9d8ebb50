// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of a long load: once it has run for ShowAfterMs, a modal dialog shows the
// share of the log read, with a Cancel button.
class LoadProgress {
public:
    // About half a second: shorter loads finish under the wait pointer alone.
    static inline int ShowAfterMs = 500;

    LoadProgress(QWidget* window, const QString& path);
    ~LoadProgress();

    // Shows the progress; answers false once the user has cancelled.
    bool Update(qint64 doneBytes, qint64 totalBytes);
    bool Cancelled() const { return cancelled; }

private:
    QWidget* window;
    QString path;
    QElapsedTimer clock;
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
};
