// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/LoadHandlers.h"

#include "decoding/ChannelTable.h"
#include "handlers/FrameView.h"
#include "handlers/InputReload.h"
#include "handlers/RecordingOpen.h"
#include "loading/LogFileKind.h"
#include "loading/LogReader.h"
#include "loading/ProgressDevice.h"
#include "loading/RecordingStart.h"
#include "loading/TypedText.h"
#include "presentation/SiblingPath.h"
#include "windows/Form1.h"
#include "windows/LoadProgress.h"
#include "windows/LogFollower.h"
#include "windows/Notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <optional>

void OnMenuFileOpen(Form1& form)
{
    Module1& module = form.module;
    module.InputPath = form.CommonDialog1();
    module.Input = module.InputPath.isEmpty() ? InputKind::None : InputKind::LogFile;
    InitChannels(module);
    form.ShowChannelTable();
    form.Text7->setText(QDir::toNativeSeparators(module.InputPath));
    // Judged by content under every filter: a recording named ".txt" is a recording too.
    if (IsRecordingFile(module.InputPath)) {
        OpenRecording(form, module.InputPath);
        return;
    }
    LoadChosenLog(form, module.InputPath);
}

bool LoadLogFile(Form1& form, const QString& chosenPath, const LogReload& reload)
{
    Module1& module = form.module;
    const QString path = chosenPath; // the caller's text may be InputPath, which may change
    const LoadGate::Load load(form.LoadGuard);
    form.LastCsv.Forget();
    const KeptView kept = reload.following ? ViewToFollow(form) : KeptView{};
    form.SetWaitCursor(true);
    QString error;
    // A followed reload runs while the user works: it shows no dialog.
    std::optional<LoadProgress> progress;
    if (!reload.following) {
        progress.emplace(&form, path);
    }
    LogScanOptions options = reload.scan;
    if (progress) {
        options.progress = [&progress](qint64 doneBytes, qint64 totalBytes) {
            return progress->Update(doneBytes, totalBytes);
        };
    }
    bool scanned = false;
    {
        const LoadGate::Reading reading(form.LoadGuard);
        scanned = ScanLogFile(module, path, error, options);
    }
    // The rest of the load cannot be cancelled: the dialog goes, the wait pointer stays.
    const bool cancelled = progress && progress->Cancelled();
    progress.reset();
    form.SetWaitCursor(false);

    const QString readNotice = u"log read"_qs;
    if (!scanned && reload.following) {
        // A log being written may vanish for a moment (a writer that starts a new file):
        // keep the frames and keep following; the next change of the log tries again.
        form.OutputNotices->Raise(
            readNotice, QCoreApplication::translate("LoadHandlers",
                                                    "The log %1 cannot be read: %2. Kelvory keeps "
                                                    "the frames shown and reads the log again when "
                                                    "it changes.")
                            .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    form.OutputNotices->Settle(readNotice);
    if (!scanned) {
        // Nothing of the load happened: the frames, the view and the files on disk stay as
        // they were, and, as after a cancelled dialog, the CSV stays beside the report.
        module.Input = InputKind::None;
        module.InputPath.clear();
        form.Text7->clear();
        if (!cancelled) {
            QMessageBox::warning(
                &form, form.windowTitle(),
                QCoreApplication::translate("LoadHandlers", "The log %1 could not be read: %2.")
                    .arg(QDir::toNativeSeparators(path), error));
        }
        return false;
    }

    const QString canonicalLog = QFileInfo(path).canonicalFilePath();
    if (!module.LoadedLogs.contains(canonicalLog)) {
        module.LoadedLogs.append(canonicalLog);
    }
    form.LastLoadedLog = path;
    module.ReportPath = SiblingPath(path, u".info"_qs);
    FinishLoad(form, kept);
    return true;
}

void LoadPastedText(Form1& form)
{
    Module1& module = form.module;
    form.Follower->Stop();
    const QString text = form.InputBoxText();
    const LoadGate::Load load(form.LoadGuard);
    form.LastCsv.Forget();
    // Typed text has no file of its own: the report, and the CSV beside it, go by this name.
    module.ReportPath = u"temp.info"_qs;
    module.Input = InputKind::TypedText;
    module.InputPath.clear();
    ScanTypedText(module, text);
    FinishLoad(form);
}

void OnCommand1Click(Form1& form)
{
    // Clearing an empty box changes nothing, and so loads nothing.
    if (!form.Text3->document()->isEmpty()) {
        form.Text3->clear();
    }
}
