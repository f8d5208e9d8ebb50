// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LoadProgress.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>

namespace {

constexpr qint64 Steps = 1000;

} // namespace

LoadProgress::LoadProgress(QWidget* parentWindow, const QString& logPath)
    : window(parentWindow), path(logPath)
{
    clock.start();
}

LoadProgress::~LoadProgress() = default;

bool LoadProgress::Update(qint64 doneBytes, qint64 totalBytes)
{
    if (cancelled) {
        return false;
    }
    if (!dialog) {
        if (clock.elapsed() < ShowAfterMs) {
            return true;
        }
        dialog = std::make_unique<QProgressDialog>(
            QApplication::translate("LoadProgress", "Reading %1")
                .arg(QDir::toNativeSeparators(path)),
            QApplication::translate("LoadProgress", "Cancel"), 0, int(Steps), window);
        dialog->setWindowTitle(window->windowTitle());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->show();
    }
    const qint64 total = qMax<qint64>(totalBytes, 1);
    dialog->setValue(int(qBound(qint64(0), doneBytes * Steps / total, Steps)));
    // The dialog's own paint and the Cancel click; the rest of the window is blocked.
    QApplication::processEvents();
    cancelled = dialog->wasCanceled();
    return !cancelled;
}
