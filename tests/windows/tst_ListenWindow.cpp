// SPDX-License-Identifier: GPL-3.0-or-later
// File, Listen against a real sound server of the test's own: the new log and its audio,
// the main window following the log, frames reaching it in order, an input that goes away
// and a server that stops and comes back.
#include "../support/PrivateSoundServer.h"
#include "WindowTestKit.h"

#include "audio/AudioFileReader.h"
#include "audio/BeaconDecoder.h"
#include "handlers/ListenHandlers.h"
#include "listening/ListenSession.h"
#include "soundcard/SoundSource.h"
#include "windows/ListenWindow.h"
#include "windows/LogFollower.h"
#include "windows/WaterfallView.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <sndfile.h>

using namespace WindowTestKit;

namespace {

QList<ListenWindow*> ListenWindows()
{
    QList<ListenWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ListenWindow*>(widget); window && window->isVisible()) {
            windows.append(window);
        }
    }
    return windows;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct KeptAudioInfo {
    bool readable = false;
    int rateHz = 0;
    int channels = 0;
    qint64 frames = 0;
};

// Reads the kept audio to its end, as a later decoding would: a file that was not closed
// whole fails here.
KeptAudioInfo ReadKeptAudio(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    std::vector<float> block(4096);
    sf_count_t read = 0;
    sf_count_t got = 0;
    while ((got = sf_read_float(file, block.data(), sf_count_t(block.size()))) > 0) {
        read += got;
    }
    const bool whole = sf_error(file) == SF_ERR_NO_ERROR && read == info.frames;
    sf_close(file);
    return {whole, info.samplerate, info.channels, info.frames};
}

struct DecodedFrame {
    double endSeconds; // where its last digit ends
};

// The complete frames in a recording, decoded in blocks of 50 ms as the sound server
// delivers them.
std::vector<DecodedFrame> DecodeFile(const QString& path)
{
    std::vector<DecodedFrame> frames;
    AudioFileReader reader;
    if (!reader.open(path)) {
        qWarning() << reader.errorString();
        return frames;
    }
    BeaconDecoder decoder(reader.sampleRateHz());
    decoder.setFrameHandler([&](const HeardFrame& frame) {
        if (frame.isComplete()) {
            frames.push_back({frame.endSeconds});
        }
    });
    const auto blockFrames = static_cast<size_t>(reader.sampleRateHz() / 20);
    for (auto block = reader.read(blockFrames); !block.empty(); block = reader.read(blockFrames)) {
        decoder.push(block);
    }
    // Live, silence follows the pass: the decoder hands the last frame on from that, not
    // from the end of the audio.
    const std::vector<float> silence(blockFrames, 0.0F);
    for (int block = 0; block < 20 * 5; ++block) {
        decoder.push(silence);
    }
    decoder.finish();
    return frames;
}

// Loads a module into the sound server; its index, or empty when it did not load.
QString LoadModule(const PrivateSoundServer& server, const QStringList& arguments)
{
    QString index;
    return server.Pactl(QStringList{u"load-module"_qs} + arguments, &index) ? index.trimmed()
                                                                            : QString();
}

// A USB sound card plugged in: an output (a null sink) and an input of its own.
struct PluggedCard {
    QString output;
    QString input;
};

PluggedCard PlugInCard(const PrivateSoundServer& server)
{
    PluggedCard card;
    card.output = LoadModule(server, {u"module-null-sink"_qs, u"sink_name=usb"_qs,
                                      u"sink_properties=device.description=USB-output"_qs});
    card.input = LoadModule(server, {u"module-remap-source"_qs, u"source_name=usbcard"_qs,
                                     u"master=usb.monitor"_qs,
                                     u"source_properties=device.description=USB-card"_qs});
    return card;
}

bool PullOut(const PrivateSoundServer& server, const PluggedCard& card)
{
    return server.Pactl({u"unload-module"_qs, card.input}) &&
           server.Pactl({u"unload-module"_qs, card.output});
}

#ifdef KELVORY_BEACON_SYNTH
// Writes a short clear pass (two frames at 30 wpm, 8 kHz) to wav; keyed gets the frame lines
// the synthesiser keyed.
bool SynthesisePass(const QString& wav, const QStringList& options, QByteArray& keyed)
{
    QProcess synth;
    synth.start(QStringLiteral(KELVORY_BEACON_SYNTH),
                QStringList{u"--frames"_qs, u"2"_qs, u"--wpm"_qs, u"30"_qs, u"--rate"_qs,
                            u"8000"_qs, u"--snr"_qs, u"20"_qs} +
                    options + QStringList{wav});
    if (!synth.waitForFinished(60000) || synth.exitCode() != 0) {
        return false;
    }
    keyed = synth.readAllStandardOutput();
    return true;
}
#endif

} // namespace

class TestListenWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listensIntoANewLogThatTheMainWindowFollows();
    void heardFramesReachTheGridInOrder();
    void chosenInputIsRememberedAndKeepsTheLog();
    void inputThatGoesAwayIsReplaced();
    void onlyInputThatGoesAwayEndsTheListening();
    void inputListFollowsCardsThatComeAndGo();
    void serverThatStopsAndComesBack();
    void exitWhileListeningClosesLogAndAudioWhole();
    void recordingOpenedWhileStoppedDrawsItsWholeWaterfall();

private:
    ListenWindow* Listen(Form1& form);
    QString HomeFolder() const { return QDir(scratch.path()).filePath(u"home"_qs); }

    QTemporaryDir scratch;
    std::unique_ptr<PrivateSoundServer> server;
};

void TestListenWindow::initTestCase()
{
    QVERIFY(scratch.isValid());
    PrepareApplication();
    // The log goes to the home folder when no log was opened; the input's choice is kept
    // in the settings: both in the scratch folder, not the user's.
    QVERIFY(QDir().mkpath(HomeFolder()));
    qputenv("HOME", QFile::encodeName(HomeFolder()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(scratch.path()).filePath(u"config"_qs)));
    server = std::make_unique<PrivateSoundServer>(QDir(scratch.path()).filePath(u"pulse"_qs));
    qputenv("PULSE_SERVER", server->Address().toUtf8());
    QString why;
    if (!server->Start(why)) {
        QSKIP(qPrintable(u"no sound server for the test: "_qs + why));
    }
}

void TestListenWindow::init()
{
    QSettings(u"Kelvory"_qs, u"Kelvory"_qs).clear();
}

void TestListenWindow::cleanup()
{
    for (ListenWindow* window : ListenWindows()) {
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ListenWindow* TestListenWindow::Listen(Form1& form)
{
    form.MenuFileListen->trigger();
    return form.OpenListenWindow();
}

void TestListenWindow::listensIntoANewLogThatTheMainWindowFollows()
{
    ScratchDirectory outputs;
    Form1 form;
    form.show();
    ListenWindow* window = Listen(form);
    QVERIFY(window != nullptr);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));

    // At most one Listen window; File, Listen again brings it to the front.
    QCOMPARE(Listen(form), window);
    QCOMPARE(ListenWindows().size(), 1);

    // The inputs include the monitor of the output device; the default one is in use.
    QCOMPARE(window->InputList->currentData().toString(), u"radio"_qs);
    QVERIFY(window->InputList->findData(u"beacon.monitor"_qs) >= 0);

    const QString logPath = window->Session->Files().logPath;
    const QFileInfo log(logPath);
    QCOMPARE(log.absolutePath(), QFileInfo(HomeFolder()).absoluteFilePath());
    QVERIFY2(QRegularExpression(u"^ao7-\\d{8}-\\d{6}\\.txt$"_qs).match(log.fileName()).hasMatch(),
             qPrintable(log.fileName()));
    QCOMPARE(window->Session->Files().audioPath,
             log.absolutePath() + u'/' + log.completeBaseName() + u".flac"_qs);
    QCOMPARE(window->LogPath->text(), QDir::toNativeSeparators(logPath));

    // The main window loaded the log and follows it, counting the partial frames of
    // Kelvory's own log.
    QCOMPARE(form.module.InputPath, logPath);
    QCOMPARE(form.Text7->text(), QDir::toNativeSeparators(logPath));
    QVERIFY(form.MenuFileFollow->isChecked());
    QVERIFY(form.MenuFilePartial->isChecked());
    QVERIFY(form.module.PartialFrames);

    // The header is written at once and shown among the log's lines.
    QTRY_VERIFY_WITH_TIMEOUT(ReadAll(logPath).startsWith("# Kelvory "), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(window->LogLines->toPlainText().startsWith(u"# Kelvory "_qs), 3000);

    // Audio flows: the waterfall and the level meter move.
    QSignalSpy columns(window->Session, &ListenSession::spectrum);
    QTRY_VERIFY_WITH_TIMEOUT(columns.size() >= 5, 5000);

    window->StartStop->click();
    QVERIFY(!window->Session->Running());
    QCOMPARE(window->StartStop->text(), u"Start"_qs);
    const KeptAudioInfo audio = ReadKeptAudio(window->Session->Files().audioPath);
    QVERIFY(audio.readable);
    QCOMPARE(audio.rateHz, 8000);
    QCOMPARE(audio.channels, 1);
    QVERIFY(audio.frames > 8000 * 5 * 0.08);

    // Start begins a new log; the closed one is never written over.
    const QByteArray closedLog = ReadAll(logPath);
    window->StartStop->click();
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    QVERIFY(window->Session->Files().logPath != logPath);
    QCOMPARE(form.module.InputPath, window->Session->Files().logPath);
    window->close();
    QCOMPARE(ReadAll(logPath), closedLog);
}

void TestListenWindow::heardFramesReachTheGridInOrder()
{
#ifndef KELVORY_BEACON_SYNTH
    QSKIP("the beacon synthesiser is not built");
#else
    // Two frames at 30 wpm, a clear signal: what is tested is the road to the window.
    ScratchDirectory outputs;
    const QString wav = QDir(outputs.path()).filePath(u"pass.wav"_qs);
    QByteArray keyedText;
    QVERIFY(SynthesisePass(
        wav, {u"--tone"_qs, u"800"_qs, u"--seed"_qs, u"7"_qs, u"--lead"_qs, u"1"_qs}, keyedText));
    QStringList keyed;
    for (const QString& line : QString::fromUtf8(keyedText).split(u'\n')) {
        if (line.startsWith(u"HI HI"_qs)) {
            keyed.append(line.trimmed());
        }
    }
    QCOMPARE(keyed.size(), 2);

    // The recording itself holds both frames, so a frame missing below was lost on the way.
    const std::vector<DecodedFrame> played = DecodeFile(wav);
    QCOMPARE(played.size(), size_t(2));

    Form1 form;
    form.show();
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    const QString logPath = window->Session->Files().logPath;

    // How soon a frame arrives is measured by bench/listen_hour.sh, not here: on a busy
    // machine (two cores shared, under AddressSanitizer) a frame took longer than the
    // operator's 2 s. The limit only ends a test whose frames never come: the pass, then a
    // minute.
    const auto limitMs = qint64((played.back().endSeconds + 60) * 1000);
    QElapsedTimer sincePlay;
    sincePlay.start();
    const std::unique_ptr<QProcess> player = server->Play(wav);
    // The frame line in the grid each time the count of frames grew, with that count.
    QList<std::pair<int, QString>> arrivals;
    while (form.module.FrameCount < 2 && sincePlay.elapsed() < limitMs) {
        QTest::qWait(20);
        if (form.module.FrameCount > (arrivals.isEmpty() ? 0 : arrivals.last().first)) {
            arrivals.append({form.module.FrameCount, form.Text6->text()});
        }
    }
    QVERIFY(player->state() == QProcess::NotRunning || player->waitForFinished(10000));
    QCOMPARE(form.module.FrameCount, 2);
    // Each arrival shows the newest frame, the one keyed at that place: the frames came in
    // the order they were sent (the grid spaces the frame line as the window does).
    for (const auto& [count, shown] : arrivals) {
        QCOMPARE(shown.section(u' ', 1), keyed.at(count - 1).section(u' ', 2));
    }

    const ListenFiles files = window->Session->Files();
    window->close();
    // The log holds the two frame lines, each after its comment line with the UTC start.
    const QStringList lines = QString::fromUtf8(ReadAll(logPath)).split(u'\n');
    QStringList frameLines;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(u"HI HI"_qs)) {
            frameLines.append(lines[i]);
            QVERIFY(i > 0 && lines[i - 1].startsWith(u'#'));
            QVERIFY2(lines[i - 1].contains(u" UTC "_qs), qPrintable(lines[i - 1]));
        }
    }
    QCOMPARE(frameLines, keyed);
    // The CSV beside the log holds both frames.
    const QString csv = QFileInfo(logPath).absolutePath() + u'/' +
                        QFileInfo(logPath).completeBaseName() + u".csv"_qs;
    QCOMPARE(ReadAll(csv).count('\n'), 3);
    // The kept audio decodes to the same frames again.
    QVERIFY(ReadKeptAudio(files.audioPath).readable);
    QCOMPARE(DecodeFile(files.audioPath).size(), size_t(2));
#endif
}

void TestListenWindow::chosenInputIsRememberedAndKeepsTheLog()
{
    ScratchDirectory outputs;
    Form1 form;
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    const QString logPath = window->Session->Files().logPath;

    const int monitor = window->InputList->findData(u"beacon.monitor"_qs);
    QVERIFY(monitor >= 0);
    window->InputList->setCurrentIndex(monitor);
    emit window->InputList->activated(monitor);
    QVERIFY(window->Session->Running());
    QCOMPARE(window->Source->InputInUse(), u"beacon.monitor"_qs);
    QCOMPARE(window->Session->Files().logPath, logPath);
    QCOMPARE(RememberedInput(), u"beacon.monitor"_qs);

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ListenWindow* again = Listen(form);
    QVERIFY2(again->Session->Running(), qPrintable(again->Notice->text()));
    QCOMPARE(again->InputList->currentData().toString(), u"beacon.monitor"_qs);
    QCOMPARE(again->Source->InputInUse(), u"beacon.monitor"_qs);
}

void TestListenWindow::inputThatGoesAwayIsReplaced()
{
    ScratchDirectory outputs;
    Form1 form;
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    QCOMPARE(window->Source->InputInUse(), u"radio"_qs);
    const QString logPath = window->Session->Files().logPath;

    QVERIFY(server->RemoveRadio());
    QTRY_VERIFY_WITH_TIMEOUT(window->Notice->isVisible(), 5000);
    // The server moved the stream to what is left; the notice names it, the log goes on.
    QVERIFY2(window->Notice->text().contains(u"Monitor of Receiver-output"_qs),
             qPrintable(window->Notice->text()));
    QVERIFY(window->Session->Running());
    QCOMPARE(window->Session->Files().logPath, logPath);
    QCOMPARE(window->InputList->currentData().toString(), u"beacon.monitor"_qs);

    // The sound server as the other tests expect it.
    window->close();
    server->Stop();
    QString why;
    QVERIFY2(server->Start(why), qPrintable(why));
}

void TestListenWindow::onlyInputThatGoesAwayEndsTheListening()
{
    ScratchDirectory outputs;
    Form1 form;
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    const ListenFiles files = window->Session->Files();

    // No input takes its place: the listening ends, and the window says so and why, instead
    // of showing a listening that hears nothing.
    QVERIFY(server->RemoveEveryInput());
    QTRY_VERIFY_WITH_TIMEOUT(!window->Session->Running(), 5000);
    QVERIFY2(window->Notice->text().contains(u"No sound input is left"_qs),
             qPrintable(window->Notice->text()));
    QVERIFY2(window->Notice->text().contains(u"the input is gone"_qs),
             qPrintable(window->Notice->text()));
    QCOMPARE(window->StartStop->text(), u"Start"_qs);
    QVERIFY(ReadAll(files.logPath).endsWith('\n'));

    // The sound server as the other tests expect it.
    window->close();
    server->Stop();
    QString why;
    QVERIFY2(server->Start(why), qPrintable(why));
}

void TestListenWindow::inputListFollowsCardsThatComeAndGo()
{
    ScratchDirectory outputs;
    Form1 form;
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    const QString logPath = window->Session->Files().logPath;
    const auto listed = [window](const QString& id) {
        return window->InputList->findData(id) >= 0;
    };
    const auto chosen = [window] {
        return window->InputList->currentData().toString();
    };
    // Listening on an input that is not the default one.
    const int monitor = window->InputList->findData(u"beacon.monitor"_qs);
    window->InputList->setCurrentIndex(monitor);
    emit window->InputList->activated(monitor);

    // Plugged in while listening: the card's input and its output's monitor join the list;
    // the input in use stays chosen and listening goes on into the same log.
    PluggedCard card = PlugInCard(*server);
    QVERIFY(!card.output.isEmpty() && !card.input.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(listed(u"usbcard"_qs) && listed(u"usb.monitor"_qs), 3000);
    QCOMPARE(window->InputList->itemText(window->InputList->findData(u"usbcard"_qs)),
             u"USB-card"_qs);
    QCOMPARE(chosen(), u"beacon.monitor"_qs);
    QVERIFY(window->Session->Running());
    QCOMPARE(window->Source->InputInUse(), u"beacon.monitor"_qs);
    QCOMPARE(window->Session->Files().logPath, logPath);

    // Pulled out: it leaves the list, and nothing else changes.
    QVERIFY(PullOut(*server, card));
    QTRY_VERIFY_WITH_TIMEOUT(!listed(u"usbcard"_qs) && !listed(u"usb.monitor"_qs), 3000);
    QCOMPARE(chosen(), u"beacon.monitor"_qs);
    QVERIFY(window->Session->Running());
    QVERIFY(!window->Notice->isVisible());

    // Stopped, the list follows too, and a card chosen before it was pulled out is chosen
    // again when it comes back.
    OnStartStopClick(*window);
    card = PlugInCard(*server);
    QTRY_VERIFY_WITH_TIMEOUT(listed(u"usbcard"_qs), 3000);
    const int usb = window->InputList->findData(u"usbcard"_qs);
    window->InputList->setCurrentIndex(usb);
    emit window->InputList->activated(usb);
    QVERIFY(PullOut(*server, card));
    QTRY_VERIFY_WITH_TIMEOUT(!listed(u"usbcard"_qs), 3000);
    QCOMPARE(chosen(), u"radio"_qs);
    card = PlugInCard(*server);
    QTRY_VERIFY_WITH_TIMEOUT(listed(u"usbcard"_qs), 3000);
    QCOMPARE(chosen(), u"usbcard"_qs);
    window->close();
    QVERIFY(PullOut(*server, card));
}

void TestListenWindow::serverThatStopsAndComesBack()
{
    ScratchDirectory outputs;
    Form1 form;
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    const ListenFiles files = window->Session->Files();
    QSignalSpy columns(window->Session, &ListenSession::spectrum);
    QTRY_VERIFY_WITH_TIMEOUT(columns.size() >= 3, 5000);

    server->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Session->Running(), 5000);
    QVERIFY2(window->Notice->text().contains(u"No sound input is left"_qs),
             qPrintable(window->Notice->text()));
    QCOMPARE(window->StartStop->text(), u"Start"_qs);
    // Log and audio are whole.
    QVERIFY(ReadAll(files.logPath).startsWith("# Kelvory "));
    QVERIFY(ReadAll(files.logPath).endsWith('\n'));
    QVERIFY(ReadKeptAudio(files.audioPath).readable);

    // Start says why it cannot start while no server answers, and leaves no empty log.
    const int filesBefore = QDir(HomeFolder()).entryList(QDir::Files).size();
    window->StartStop->click();
    QVERIFY(!window->Session->Running());
    QVERIFY2(window->Notice->text().contains(u"No sound input"_qs),
             qPrintable(window->Notice->text()));
    QCOMPARE(QDir(HomeFolder()).entryList(QDir::Files).size(), filesBefore);

    QString why;
    QVERIFY2(server->Start(why), qPrintable(why));
    window->StartStop->click();
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    QVERIFY(window->Session->Files().logPath != files.logPath);
    QVERIFY(!window->Notice->isVisible());

    // The server that came back is watched for cards that come and go, as the first was.
    const PluggedCard card = PlugInCard(*server);
    QTRY_VERIFY_WITH_TIMEOUT(window->InputList->findData(u"usbcard"_qs) >= 0, 3000);
    window->close();
    QVERIFY(PullOut(*server, card));
}

void TestListenWindow::exitWhileListeningClosesLogAndAudioWhole()
{
    ScratchDirectory outputs;
    Form1 form;
    form.show();
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    const ListenFiles files = window->Session->Files();
    QSignalSpy columns(window->Session, &ListenSession::spectrum);
    QTRY_VERIFY_WITH_TIMEOUT(columns.size() >= 3, 5000);

    QTimer::singleShot(500, &form, [&] { form.MenuFileExit->trigger(); });
    QTimer::singleShot(15000, qApp, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(ListenWindows().isEmpty());
    QVERIFY(ReadAll(files.logPath).endsWith('\n'));
    const KeptAudioInfo audio = ReadKeptAudio(files.audioPath);
    QVERIFY(audio.readable);
    QVERIFY(audio.frames >= 3 * 640);
}

void TestListenWindow::recordingOpenedWhileStoppedDrawsItsWholeWaterfall()
{
#ifndef KELVORY_BEACON_SYNTH
    QSKIP("the beacon synthesiser is not built");
#else
    ScratchDirectory outputs;
    const QString wav = QDir(outputs.path()).filePath(u"pass.wav"_qs);
    QByteArray keyedText;
    QVERIFY(SynthesisePass(wav, {u"--tone"_qs, u"900"_qs, u"--seed"_qs, u"11"_qs}, keyedText));

    Form1 form;
    form.show();
    ListenWindow* window = Listen(form);
    QVERIFY2(window->Session->Running(), qPrintable(window->Notice->text()));
    OnStartStopClick(*window);
    QVERIFY(!window->Session->Running());
    const int heard = DecodeFile(wav).size();
    QVERIFY(heard > 0);

    Open(form, wav);
    QCOMPARE(form.module.FrameCount, heard);
    QCOMPARE(window->Waterfall->MarkedFrames(), heard);
    QVERIFY2(window->Notice->text().contains(u"pass.wav"_qs), qPrintable(window->Notice->text()));
    window->close();
#endif
}

QTEST_MAIN(TestListenWindow)
#include "tst_ListenWindow.moc"
