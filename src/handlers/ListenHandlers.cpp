// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/ListenHandlers.h"

#include "decoding/ChannelTable.h"
#include "handlers/InputReload.h"
#include "listening/ListenFiles.h"
#include "listening/ListenSession.h"
#include "listening/RecordingWaterfall.h"
#include "soundcard/MakeSoundSource.h"
#include "soundcard/SoundSource.h"
#include "windows/Form1.h"
#include "windows/ListenWindow.h"
#include "windows/LogFollower.h"
#include "windows/WaterfallView.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Settings key for the id of the input chosen last; RememberInput writes it and RememberedInput
// reads it, both under the same organisation and application names.
const QString InputKey = QStringLiteral("listen/input");

QSettings Settings()
{
    return QSettings(QStringLiteral("Kelvory"), QStringLiteral("Kelvory"));
}

void RememberInput(const QString& inputId)
{
    QSettings settings(QStringLiteral("Kelvory"), QStringLiteral("Kelvory"));
    settings.setValue(InputKey, inputId);
}

// An empty text hides the label, so ShowNotice(window, {}) clears any earlier notice.
void ShowNotice(ListenWindow& window, const QString& text)
{
    window.Notice->setText(text);
    window.Notice->setVisible(!text.isEmpty());
}

// An empty id is the default input; any other id is named through Inputs.Describe.
QString InputName(const ListenWindow& window, const QString& inputId)
{
    return inputId.isEmpty() ? ListenWindow::tr("the default input")
                             : window.Inputs.Describe(inputId);
}

// Shows the inputs in the list and chooses the first of preferred that is among them, else
// the system's default one, else the first.
void ShowInputs(ListenWindow& window, SoundInputList inputs, const QStringList& preferred)
{
    window.Inputs = std::move(inputs);
    QComboBox* list = window.InputList;
    list->clear();
    for (const SoundInputInfo& input : window.Inputs.inputs) {
        list->addItem(input.description, input.id);
    }
    int index = -1;
    // Candidates are tried in order, the preferred ones first and the system default last; an
    // empty id is skipped, and an id not in the list gives -1, so the loop goes on.
    for (const QString& id : preferred + QStringList{window.Inputs.defaultId}) {
        index = id.isEmpty() ? -1 : list->findData(id);
        if (index >= 0) {
            break;
        }
    }
    // When nothing matched, index is -1 and the first item is chosen, while an empty list keeps
    // -1. Example: preferred absent and default at 2 gives 2; neither found in a list of three
    // gives 0.
    list->setCurrentIndex(std::max(index, list->count() > 0 ? 0 : -1));
}

// Fills the input list from the sound system and chooses the input to listen on: the one
// chosen last time when it is there, else the default one.
void FillInputList(ListenWindow& window)
{
    // The remembered id is the only preferred one; when it is empty or gone, ShowInputs falls back
    // to the default, then the first.
    ShowInputs(window, window.Source->Inputs(), {RememberedInput()});
}

void SelectInput(ListenWindow& window, const QString& inputId)
{
    // An id the list does not hold yet makes the list be read again from the sound system; if it
    // is still absent, the choice FillInputList made stands.
    int index = window.InputList->findData(inputId);
    if (index < 0) {
        FillInputList(window);
        index = window.InputList->findData(inputId);
    }
    if (index >= 0) {
        window.InputList->setCurrentIndex(index);
    }
}

void ShowRunning(ListenWindow& window, bool running)
{
    window.StartStop->setText(running ? ListenWindow::tr("Stop") : ListenWindow::tr("Start"));
    // Only stopping resets the level meter and takes the tone marker off the waterfall; starting
    // leaves them to the listening's reports.
    if (!running) {
        window.LevelMeter->setValue(window.LevelMeter->minimum());
        window.Waterfall->SetTone(std::nullopt);
    }
}

SoundSource::Handlers HandlersFor(ListenWindow& window)
{
    // The sound thread runs these: samples go straight into the listening's queue, the rest
    // goes to the window's thread, and is dropped there if the window has gone meanwhile.
    ListenSession* session = window.Session;
    SoundSource::Handlers handlers;
    handlers.samples = [session](std::span<const float> samples) {
        session->Push(samples);
    };
    // The id and the reason are copied into the queued call, so they outlive the sound thread's
    // call.
    handlers.moved = [&window](const QString& inputId) {
        QMetaObject::invokeMethod(
            &window, [&window, inputId] { OnInputMoved(window, inputId); }, Qt::QueuedConnection);
    };
    handlers.lost = [&window](const QString& reason) {
        QMetaObject::invokeMethod(
            &window, [&window, reason] { OnInputLost(window, reason); }, Qt::QueuedConnection);
    };
    return handlers;
}

// The main window loads the new log as File, Open loads one, and follows it.
void LoadListenLog(Form1& form, const QString& logPath)
{
    // The menu item is ticked at once; the load itself goes through the gate under the key "open",
    // so it waits while a log is being read, and a later open under that key replaces it.
    form.MenuFileFollow->setChecked(true);
    form.LoadGuard.Run(u"open"_qs, [&form, logPath] {
        // Ticked before the load because the setting only takes effect with the next load, which
        // LoadChosenLog starts.
        CountPartialFramesOfOwnLog(form);
        Module1& module = form.module;
        module.InputPath = logPath;
        InitChannels(module);
        form.ShowChannelTable();
        form.Text7->setText(QDir::toNativeSeparators(logPath));
        LoadChosenLog(form, logPath);
    });
}

} // namespace

QString RememberedInput()
{
    return Settings().value(InputKey).toString();
}

void OnMenuFileListen(Form1& form)
{
    ListenWindow* window = form.ShowListenWindow();
    // A second File, Listen only shows the window; a running listening is not restarted.
    if (!window->Session->Running()) {
        StartListening(*window);
    }
}

bool StartListening(ListenWindow& window)
{
    if (window.Session->Running()) {
        return true;
    }
    FillInputList(window);
    if (!window.Inputs.error.isEmpty() || window.InputList->count() == 0) {
        // The sound system's error, when there is one, is shown in place of the empty-list text.
        ShowNotice(window, window.Inputs.error.isEmpty()
                               ? ListenWindow::tr("No sound input is there to listen on.")
                               : ListenWindow::tr("No sound input: %1.").arg(window.Inputs.error));
        ShowRunning(window, false);
        return false;
    }
    const QString inputId = window.InputList->currentData().toString();
    const QString folder = ListenFolder(window.form.LastLoadedLog);
    // Counters, log view, waterfall and pinned tone are reset before the new session begins, so
    // nothing of the previous listening shows.
    window.FramesHeard = 0;
    window.FramesInPart = 0;
    window.FramesLabel->setText(QStringLiteral("0"));
    window.LogLines->clear();
    window.Waterfall->Clear();
    window.Waterfall->SetPinned(std::nullopt);
    QString error;
    // The session begins, with the current UTC time, the source's rate and the input's name,
    // before the source starts; a failure here leaves the source stopped.
    if (!window.Session->Begin(folder, QDateTime::currentDateTimeUtc(), window.Source->RateHz(),
                               InputName(window, inputId), error)) {
        ShowNotice(window, ListenWindow::tr("Listening could not start: %1.").arg(error));
        ShowRunning(window, false);
        return false;
    }
    const ListenFiles files = window.Session->Files();
    window.LogPath->setText(QDir::toNativeSeparators(files.logPath));
    if (!window.Source->Start(inputId, HandlersFor(window), error)) {
        // The session is ended before the removal so that its files are closed first.
        window.Session->End();
        // Nothing was heard: the new log holds its header only, the audio file nothing.
        QFile::remove(files.logPath);
        QFile::remove(files.audioPath);
        window.LogPath->clear();
        ShowNotice(window, ListenWindow::tr("%1 cannot be listened on: %2.")
                               .arg(InputName(window, inputId), error));
        ShowRunning(window, false);
        return false;
    }
    ShowNotice(window, {});
    ShowRunning(window, true);
    // Only once the source has started does the main window load the new log and follow it.
    LoadListenLog(window.form, files.logPath);
    return true;
}

void StopListening(ListenWindow& window)
{
    if (window.Source) {
        window.Source->Stop();
    }
    // Read before End, so the button and meter are reset only when a listening was actually
    // stopped; End itself is called either way.
    const bool wasRunning = window.Session->Running();
    window.Session->End();
    if (wasRunning) {
        ShowRunning(window, false);
    }
}

void ShowRecordingInListenWindow(Form1& form, const QString& recordingPath)
{
    ListenWindow* window = form.OpenListenWindow();
    // Nothing is drawn when the window cannot be had, is hidden, or is listening, so a live
    // waterfall is never replaced.
    if (window == nullptr || !window->isVisible() || window->Session->Running()) {
        return;
    }
    QString error;
    const RecordingWaterfall whole =
        ReadRecordingWaterfall(recordingPath, WaterfallView::Columns, error);
    // A non-empty error means failure: the notice names the recording, and the waterfall keeps
    // what it showed.
    if (!error.isEmpty()) {
        ShowNotice(*window, ListenWindow::tr("No waterfall of %1: %2.")
                                .arg(QDir::toNativeSeparators(recordingPath), error));
        return;
    }
    window->Waterfall->ShowWhole(whole.columnsDb, whole.totalSeconds);
    for (const RecordingWaterfall::Frame& frame : whole.frames) {
        window->Waterfall->AddFrame(frame.startSeconds, frame.endSeconds, frame.toneHz,
                                    frame.complete);
    }
    ShowNotice(*window, ListenWindow::tr("The waterfall of the recording %1.")
                            .arg(QDir::toNativeSeparators(recordingPath)));
}

void OnStartStopClick(ListenWindow& window)
{
    if (window.Session->Running()) {
        StopListening(window);
        ShowNotice(window, ListenWindow::tr("Listening stopped; the log is closed."));
    } else {
        StartListening(window);
    }
}

void OnInputChosen(ListenWindow& window, int index)
{
    // The choice is remembered even when not listening, so the next Start uses it.
    const QString inputId = window.InputList->itemData(index).toString();
    RememberInput(inputId);
    if (!window.Session->Running()) {
        return;
    }
    // The same listening goes on, into the same log, from the new input.
    window.Source->Stop();
    QString error;
    if (!window.Source->Start(inputId, HandlersFor(window), error)) {
        StopListening(window);
        ShowNotice(window, ListenWindow::tr("%1 cannot be listened on: %2. Listening stopped; "
                                            "the log is closed.")
                               .arg(InputName(window, inputId), error));
        return;
    }
    ShowNotice(window, {});
}

void OnToneChosen(ListenWindow& window, std::optional<double> toneHz)
{
    // The pin goes to the session; the label shows a chosen tone rounded to whole hertz, for
    // example 700.4 as "700 Hz (chosen)".
    window.Session->PinTone(toneHz);
    window.ToneLabel->setText(toneHz ? ListenWindow::tr("%1 Hz (chosen)").arg(*toneHz, 0, 'f', 0)
                                     : ListenWindow::tr("searching"));
}

void OnSpectrum(ListenWindow& window, const QList<float>& levelsDb, float peakDbfs,
                double atSeconds)
{
    window.Waterfall->AddColumn(levelsDb, atSeconds);
    // The peak is rounded to whole dB and held within the meter's range: -3.6 shows as -4, and a
    // peak below the minimum shows as the minimum.
    window.LevelMeter->setValue(std::clamp(static_cast<int>(std::lround(peakDbfs)),
                                           window.LevelMeter->minimum(),
                                           window.LevelMeter->maximum()));
}

void OnDecoderStatus(ListenWindow& window, double toneHz, double wordsPerMinute, double snrDb2500,
                     bool tracking)
{
    // The pinned tone is read from the waterfall, not the session; while tracking, the label shows
    // the tracked tone and marks it chosen when a tone is pinned.
    const std::optional<double> pinned = window.Waterfall->PinnedTone();
    window.Waterfall->SetTone(tracking ? std::optional(toneHz) : std::nullopt);
    if (tracking) {
        window.ToneLabel->setText(pinned ? ListenWindow::tr("%1 Hz (chosen)").arg(toneHz, 0, 'f', 0)
                                         : ListenWindow::tr("%1 Hz").arg(toneHz, 0, 'f', 0));
        window.SpeedLabel->setText(ListenWindow::tr("%1 wpm").arg(wordsPerMinute, 0, 'f', 1));
        window.SnrLabel->setText(ListenWindow::tr("%1 dB").arg(snrDb2500, 0, 'f', 1));
    } else {
        // Not tracking: the marker goes, the label falls back to the pinned tone or "searching",
        // and speed and SNR show a dash.
        window.ToneLabel->setText(pinned
                                      ? ListenWindow::tr("%1 Hz (chosen)").arg(*pinned, 0, 'f', 0)
                                      : ListenWindow::tr("searching"));
        window.SpeedLabel->setText(QStringLiteral("–"));
        window.SnrLabel->setText(QStringLiteral("–"));
    }
}

void OnFrameHeard(ListenWindow& window, double startSeconds, double endSeconds, double toneHz,
                  bool complete)
{
    // Each frame counts once, as heard whole or in part. Example: 5 whole and 2 in part show as "5
    // (and 2 in part)"; with none in part, just "5".
    window.Waterfall->AddFrame(startSeconds, endSeconds, toneHz, complete);
    (complete ? window.FramesHeard : window.FramesInPart) += 1;
    window.FramesLabel->setText(window.FramesInPart == 0 ? QString::number(window.FramesHeard)
                                                         : ListenWindow::tr("%1 (and %2 in part)")
                                                               .arg(window.FramesHeard)
                                                               .arg(window.FramesInPart));
}

void OnLogWritten(ListenWindow& window, const QByteArray& lines)
{
    QString text = QString::fromUtf8(lines);
    // One trailing newline is dropped because appendPlainText starts a new paragraph of its own,
    // which would otherwise leave an empty line.
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    QScrollBar* bar = window.LogLines->verticalScrollBar();
    // Taken before the append: the view follows the new lines only when it was at the bottom, so a
    // user scrolled up stays where they were.
    const bool atEnd = bar->value() == bar->maximum();
    window.LogLines->appendPlainText(text);
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
    // The main window reads the lines at once, not at the file system's next report.
    window.form.Follower->LogWritten(window.Session->Files().logPath);
}

void OnListeningFailed(ListenWindow& window, const QString& error)
{
    StopListening(window);
    ShowNotice(
        window,
        ListenWindow::tr("Listening stopped: %1. What was written before stays.").arg(error));
}

void OnInputsChanged(ListenWindow& window)
{
    SoundInputList inputs = window.Source->Inputs();
    if (!inputs.error.isEmpty()) {
        // The server is going away: the listening's own notice tells of it, and the list
        // as read last stays until Start reads it anew.
        return;
    }
    // Listening: the input in use stays chosen. Stopped: the input chosen last, when it came
    // back, else the one shown.
    const QStringList preferred =
        window.Session->Running()
            ? QStringList{window.Source->InputInUse()}
            : QStringList{RememberedInput(), window.InputList->currentData().toString()};
    // While listening, the input in use is preferred; either way the default and then the first
    // item are the fallbacks.
    ShowInputs(window, std::move(inputs), preferred);
}

void OnInputMoved(ListenWindow& window, const QString& inputId)
{
    // SelectInput reads the list again when the new input is not in it yet.
    SelectInput(window, inputId);
    ShowNotice(window, ListenWindow::tr("The input in use went away; listening goes on from %1, "
                                        "into the same log.")
                           .arg(InputName(window, inputId)));
}

void OnInputLost(ListenWindow& window, const QString& reason)
{
    // Read before the stop, so the notice names the log that was in use.
    const QString logPath = window.Session->Files().logPath;
    StopListening(window);
    ShowNotice(window, ListenWindow::tr("No sound input is left: %1. The log %2 and its audio are "
                                        "closed; Start begins a new log once an input is back.")
                           .arg(reason, QDir::toNativeSeparators(logPath)));
}
