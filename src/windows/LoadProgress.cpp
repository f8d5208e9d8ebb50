// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LoadProgress.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>

namespace {

constexpr qint64 Steps = 1000;
constexpr int LabelWidthPx = 480;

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
        dialog = std::make_unique<QProgressDialog>(window);
        dialog->setRange(0, int(Steps));
        dialog->setCancelButtonText(QApplication::translate("LoadProgress", "Cancel"));
        // Return must not cancel a long load by accident (a key meant for the file dialog);
        // Escape and a click on Cancel do. The dialog's own button is kept, since only with
        // it does the dialog take Escape.
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
        }
        // A deep folder would make the dialog as wide as the path, with Cancel off screen.
        const QString shownPath = dialog->fontMetrics().elidedText(QDir::toNativeSeparators(path),
                                                                   Qt::ElideMiddle, LabelWidthPx);
        dialog->setLabelText(QApplication::translate("LoadProgress", "Reading %1").arg(shownPath));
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
