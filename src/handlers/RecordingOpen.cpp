// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/RecordingOpen.h"

#include "audio/BeaconLogPlace.h"
#include "audio/DecodeRecording.h"
#include "handlers/InputReload.h"
#include "handlers/ListenHandlers.h"
#include "handlers/OutputFiles.h"
#include "presentation/AtomicSave.h"
#include "presentation/SiblingPath.h"
#include "windows/Form1.h"
#include "windows/LoadProgress.h"
#include "windows/Notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RecordingOpen", text);
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The progress dialog counts in steps of a whole; the decoder reports a fraction.
constexpr qint64 ProgressSteps = 1'000'000;

struct Decoded {
    bool ok = false;
    bool cancelled = false;
    QByteArray log;
    QString error;
};

Decoded decode(Form1& form, const QString& recording)
{
    Decoded result;
    form.SetWaitCursor(true);
    {
        LoadProgress progress(&form, recording);
        const LoadGate::Reading reading(form.LoadGuard);
        // The log is kept in memory until the decoder has finished, so that Cancel and a
        // recording damaged half-way leave no half-written log on disk. A frame's lines
        // take a few hundred bytes for 80 s of audio.
        result.ok = DecodeRecording(
            recording, [&result](QByteArrayView bytes) { result.log += bytes; },
            [&progress](double fractionRead) {
                return progress.Update(qint64(fractionRead * ProgressSteps), ProgressSteps);
            },
            result.error);
        result.cancelled = progress.Cancelled();
    }
    form.SetWaitCursor(false);
    return result;
}

// Writes the log beside the recording; its path, or an empty text with the reason in error.
QString saveLog(Form1& form, const QString& recording, const QByteArray& log, QString& error)
{
    QStringList protectedLogs;
    for (const QString& loaded : std::as_const(form.module.LoadedLogs)) {
        if (!form.DecodedLogs.contains(loaded)) {
            protectedLogs << loaded;
        }
    }
    const OutputPlace place = ChooseBeaconLogPlace(recording, protectedLogs);
    const QString intended = SiblingPath(recording, u".txt"_qs);
    if (place.Path.isEmpty()) {
        error = tr("%1, and the names made from it by appending .txt up to %2 times, are the "
                   "recording, logs or files that Kelvory did not write")
                    .arg(shownPath(intended))
                    .arg(MaxAppendedExtensions);
        return {};
    }
    TellOutputPlace(*form.OutputNotices, tr("log of the recording"), intended, place, u".txt"_qs);
    if (!SaveAtomically(place.Path, log, error)) {
        error = tr("%1: %2").arg(shownPath(place.Path), error);
        return {};
    }
    const QString canonical = QFileInfo(place.Path).canonicalFilePath();
    if (!form.DecodedLogs.contains(canonical)) {
        form.DecodedLogs.append(canonical);
    }
    return place.Path;
}

} // namespace

void OpenRecording(Form1& form, const QString& recordingPath)
{
    const QString recording = recordingPath; // the caller's text may be InputPath
    // One load from the first sample to the end of the log's load: what the user does
    // meanwhile waits for all of it.
    const LoadGate::Load load(form.LoadGuard);
    const Decoded decoded = decode(form, recording);
    QString error = decoded.error;
    const QString log = decoded.ok ? saveLog(form, recording, decoded.log, error) : QString();
    if (log.isEmpty()) {
        // As after a cancelled dialog: no input, and the frames on screen stay.
        form.module.InputPath.clear();
        form.Text7->clear();
        LoadChosenLog(form, QString());
        if (!decoded.ok && !decoded.cancelled) {
            QMessageBox::warning(
                &form, form.windowTitle(),
                tr("The recording %1 could not be decoded: %2.").arg(shownPath(recording), error));
        } else if (decoded.ok) {
            QMessageBox::warning(&form, form.windowTitle(),
                                 tr("The log of the recording %1 was not written: %2.")
                                     .arg(shownPath(recording), error));
        }
        return;
    }
    form.module.InputPath = log;
    form.Text7->setText(shownPath(log));
    CountPartialFramesOfOwnLog(form);
    LoadChosenLog(form, log);
    ShowRecordingInListenWindow(form, recording);
}
