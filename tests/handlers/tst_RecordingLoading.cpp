// SPDX-License-Identifier: GPL-3.0-or-later
// File, Open of a recording: decoded with the progress dialog into a beacon log beside it,
// which is then loaded as any log.
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "windows/LoadProgress.h"
#include "windows/Notices.h"

#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// Writes a recording of synthetic beacon frames; returns the frame lines keyed in it.
QStringList Synthesise(const QString& path, int frames, int seed = 7)
{
    QProcess synth;
    synth.start(QStringLiteral(KELVORY_BEACON_SYNTH),
                {u"--frames"_qs, QString::number(frames), u"--seed"_qs, QString::number(seed),
                 u"--tone"_qs, u"800"_qs, path});
    if (!synth.waitForFinished(20000) || synth.exitCode() != 0) {
        qWarning() << "beacon_synth failed:" << synth.readAllStandardError();
        return {};
    }
    return QString::fromLatin1(synth.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Answers every message box shown while it lives, keeping the text of the last one; unlike
// a watch that waits for one box, it ends with the test that made it, box or not.
class MessageBoxWatch {
public:
    MessageBoxWatch()
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        poll.start();
    }
    QString text;

private:
    QTimer poll;
};

// What a frame line of the log reads as in the window's frame view: "HIHI 1nn 1nn …".
QString Shown(const QString& frameLine)
{
    QString shown = frameLine;
    return shown.replace(u"HI HI"_qs, u"HIHI"_qs);
}

// A 16-bit mono WAV of a second of noise whose header claims rateHz and, unless
// dataLengthField is negative, that length of audio.
QByteArray WavBytes(quint32 rateHz, qint64 dataLengthField = -1)
{
    QByteArray audio(16000, Qt::Uninitialized);
    for (qsizetype i = 0; i < audio.size(); ++i) {
        audio[i] = char((i * 7919) % 251 - 125);
    }
    const auto le32 = [](quint32 v) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(v, bytes.data());
        return bytes;
    };
    const auto le16 = [](quint16 v) {
        QByteArray bytes(2, Qt::Uninitialized);
        qToLittleEndian(v, bytes.data());
        return bytes;
    };
    return "RIFF" + le32(quint32(36 + audio.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(rateHz) + le32(rateHz * 2) + le16(2) + le16(16) + "data" +
           le32(quint32(dataLengthField < 0 ? audio.size() : dataLengthField)) + audio;
}

// Where the length field of a WAV's data chunk is.
qsizetype DataLengthAt(const QByteArray& wav)
{
    return wav.indexOf("data") + 4;
}

// A log of one frame.
const QByteArray TextLog = "HI HI 101 101 101 101 201 201 201 201 301 301 301 301 "
                           "401 401 401 401 501 501 501 501 601 601 601 601\r\n";

} // namespace

class TestRecordingLoading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void opensARecordingThroughItsLog();
    void whereTheLogGoes_data();
    void whereTheLogGoes();
    void aRecordingThatCannotBeDecodedChangesNothing_data();
    void aRecordingThatCannotBeDecodedChangesNothing();
    void cancellingTheDecodeChangesNothing();
    void aRecordingWithoutItsLengthIsReadToItsEnd();
    void aTextThatBeginsLikeARecordingIsALog_data();
    void aTextThatBeginsLikeARecordingIsALog();

private:
    QString InScratch(const QString& name) const { return scratch->path() + u'/' + name; }
    std::unique_ptr<ScratchDirectory> scratch;
};

void TestRecordingLoading::opensARecordingThroughItsLog()
{
    const QString recording = InScratch(u"pass1.wav"_qs);
    const QStringList keyed = Synthesise(recording, 2);
    QCOMPARE(keyed.size(), 2);
    Form1 form;
    Open(form, recording);

    const QString log = InScratch(u"pass1.txt"_qs);
    QVERIFY(ContentOf(log).startsWith("# Kelvory "));
    QCOMPARE(form.Text7->text(), log);
    QCOMPARE(form.module.InputPath, log);
    QCOMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.Text6->text(), Shown(keyed[0]));
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), 3);
    QVERIFY(ContentOf(InScratch(u"pass1.info"_qs)).contains("Solar Array Cur"));
    // The log is Kelvory's own, whose "?" digits are those its decoder did not hear.
    QVERIFY(form.MenuFilePartial->isChecked());
    QVERIFY(form.module.PartialFrames);

    // The log, not the recording, is the input from now on: Join Split Frames reads it again.
    QFile appended(log);
    QVERIFY(appended.open(QIODevice::Append));
    appended.write(keyed[1].toLatin1() + '\n');
    appended.close();
    form.MenuFileJoin->trigger();
    QCOMPARE(form.module.FrameCount, 3);
    form.MenuFileJoin->trigger();

    // The same recording again replaces the log this run wrote from it.
    Open(form, recording);
    QCOMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.module.InputPath, log);
    QVERIFY(!QFile::exists(log + u".txt"_qs));
}

void TestRecordingLoading::whereTheLogGoes_data()
{
    QTest::addColumn<QString>("recordingName");
    QTest::addColumn<QByteArray>("atLog");     // what pass1.txt holds before; "-": nothing
    QTest::addColumn<bool>("logOpenedBefore"); // pass1.txt was opened as a log in this run
    QTest::addColumn<QString>("logName");      // where the log goes; empty: nowhere

    const QByteArray kelvorys = "# Kelvory 0.8 beacon log of old.wav\n"
                                "# 0:00:01 tone 800 Hz, 20.0 wpm, SNR 3.2 dB in 2500 Hz\n" +
                                TextLog.chopped(2) + '\n';
    QTest::addRow("nothing there")
        << u"pass1.wav"_qs << QByteArray("-") << false << u"pass1.txt"_qs;
    QTest::addRow("an empty file") << u"pass1.wav"_qs << QByteArray() << false << u"pass1.txt"_qs;
    QTest::addRow("a beacon log of an earlier run")
        << u"pass1.wav"_qs << kelvorys << false << u"pass1.txt"_qs;
    QTest::addRow("a beacon log the user added notes to")
        << u"pass1.wav"_qs << kelvorys + "a fine pass, 10 deg elevation\n"
        << false << u"pass1.txt.txt"_qs;
    QTest::addRow("the user's own text")
        << u"pass1.wav"_qs << QByteArray("# Kelvory notes\nmine\n") << false << u"pass1.txt.txt"_qs;
    QTest::addRow("a log opened in this run")
        << u"pass1.wav"_qs << kelvorys + TextLog << true << u"pass1.txt.txt"_qs;
    QTest::addRow("the recording's own name")
        << u"pass1.txt"_qs << QByteArray("-") << false << u"pass1.txt.txt"_qs;
    QTest::addRow("every name taken")
        << u"pass1.wav"_qs << QByteArray("mine\n") << false << QString();
}

void TestRecordingLoading::whereTheLogGoes()
{
    QFETCH(QString, recordingName);
    QFETCH(QByteArray, atLog);
    QFETCH(bool, logOpenedBefore);
    QFETCH(QString, logName);
    const QString recording = InScratch(recordingName);
    // The synthesiser picks the format by the extension; the name is then the case's.
    QCOMPARE(Synthesise(InScratch(u"made.wav"_qs), 1).size(), 1);
    QVERIFY(QFile::rename(InScratch(u"made.wav"_qs), recording));
    const QByteArray recordingBytes = ContentOf(recording);
    const QString log = InScratch(u"pass1.txt"_qs);
    if (atLog != "-" && recordingName != u"pass1.txt") {
        WriteFile(log, atLog);
    }
    if (logName.isEmpty()) {
        for (const char* taken : {"pass1.txt.txt", "pass1.txt.txt.txt", "pass1.txt.txt.txt.txt"}) {
            WriteFile(InScratch(QLatin1String(taken)), "mine too\n");
        }
    }
    Form1 form;
    const QString earlier = InScratch(u"earlier.txt"_qs);
    WriteFile(earlier, TextLog + TextLog);
    Open(form, logOpenedBefore ? log : earlier);
    const int framesBefore = form.module.FrameCount;

    const MessageBoxWatch boxes;
    Open(form, recording);
    const QString message = boxes.text;

    QCOMPARE(ContentOf(recording), recordingBytes);
    if (logName.isEmpty()) {
        QVERIFY2(message.contains(recording) && message.contains(u"was not written"_qs),
                 qPrintable(message));
        QCOMPARE(ContentOf(log), atLog);
        QCOMPARE(form.module.FrameCount, framesBefore);
        QCOMPARE(form.Text7->text(), QString());
        return;
    }
    QCOMPARE(message, QString());
    QCOMPARE(form.module.InputPath, InScratch(logName));
    QVERIFY(ContentOf(InScratch(logName)).startsWith("# Kelvory "));
    QCOMPARE(form.module.FrameCount, 1);
    if (logName != u"pass1.txt") {
        QCOMPARE(ContentOf(log), recordingName == u"pass1.txt" ? recordingBytes : atLog);
        QVERIFY2(form.OutputNotices->LastShown().contains(InScratch(logName)),
                 qPrintable(form.OutputNotices->LastShown()));
    }
}

void TestRecordingLoading::aRecordingThatCannotBeDecodedChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // what the message says beside the library's words
    QTest::addRow("a WAV header over garbage")
        << QByteArray("RIFF\x24\x10\0\0WAVEjunkjunkjunk", 24) << QString();
    QTest::addRow("a FLAC stream marker alone") << QByteArray("fLaC\0\0\0\x22", 8) << QString();
    QTest::addRow("an MP3 frame header over garbage")
        << QByteArray("\xFF\xFB\x90\0\x01junk", 9) << u"damaged MP3 file"_qs;
    // A rate the decoder cannot take is refused before anything is set up: 2^31-1 Hz once
    // took gigabytes and minutes, and 100 Hz ended the program.
    for (const quint32 rateHz : {1u, 100u, 400u, 403u, 7999u, 768001u, 2147483647u}) {
        QTest::addRow("%u Hz", rateHz)
            << WavBytes(rateHz)
            << u"its sample rate, %1 Hz, is outside 8000 to 768000 Hz"_qs.arg(rateHz);
    }
}

void TestRecordingLoading::aRecordingThatCannotBeDecodedChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    Form1 form;
    const QString earlier = InScratch(u"earlier.txt"_qs);
    WriteFile(earlier, TextLog + TextLog);
    Open(form, earlier);
    const QByteArray csv = ContentOf(InScratch(u"earlier.csv"_qs));
    const QString recording = InScratch(u"damaged.wav"_qs);
    WriteFile(recording, bytes);

    const MessageBoxWatch boxes;
    Open(form, recording);
    const QString message = boxes.text;

    QVERIFY2(message.contains(recording) && message.contains(u"could not be decoded"_qs),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.module.InputPath, QString());
    QCOMPARE(form.Text7->text(), QString());
    QCOMPARE(ContentOf(InScratch(u"earlier.csv"_qs)), csv);
    QVERIFY(!QFile::exists(InScratch(u"damaged.txt"_qs)));
    QVERIFY(!QFile::exists(InScratch(u"damaged.csv"_qs)));
    QCOMPARE(ContentOf(recording), bytes);
}

void TestRecordingLoading::cancellingTheDecodeChangesNothing()
{
    Form1 form;
    const QString earlier = InScratch(u"earlier.txt"_qs);
    WriteFile(earlier, TextLog + TextLog);
    Open(form, earlier);
    const QString recording = InScratch(u"pass1.wav"_qs);
    QCOMPARE(Synthesise(recording, 2).size(), 2);

    LoadProgress::ShowAfterMs = 0;
    bool dialogShown = false;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog && !dialogShown) {
            dialogShown = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    poll.start();
    const MessageBoxWatch boxes;
    Open(form, recording);
    LoadProgress::ShowAfterMs = 500;

    QVERIFY(dialogShown);
    QCOMPARE(boxes.text, QString()); // Cancel is no failure to warn of
    QVERIFY(!form.LoadGuard.Running());
    QCOMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.Text7->text(), QString());
    QVERIFY(!QFile::exists(InScratch(u"pass1.txt"_qs)));
    QVERIFY(!QFile::exists(InScratch(u"pass1.csv"_qs)));
}

void TestRecordingLoading::aRecordingWithoutItsLengthIsReadToItsEnd()
{
    const QString made = InScratch(u"made.wav"_qs);
    const QStringList keyed = Synthesise(made, 2);
    QCOMPARE(keyed.size(), 2);
    QByteArray wav = ContentOf(made);
    const QByteArray zero(4, '\0');
    wav.replace(DataLengthAt(wav), 4, zero);
    const QString recording = InScratch(u"pass1.wav"_qs);
    WriteFile(recording, wav);

    Form1 form;
    const MessageBoxWatch boxes;
    Open(form, recording);

    QCOMPARE(boxes.text, QString());
    QCOMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.Text6->text(), Shown(keyed[0]));
}

void TestRecordingLoading::aTextThatBeginsLikeARecordingIsALog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frames");
    QTest::addRow("ID3") << "ID3 notes\r\n" + TextLog << 1;
    QTest::addRow(".snd") << ".snd\r\n" + TextLog << 1;
    QTest::addRow("RIFF and WAVE") << "RIFF....WAVE my notes\r\n" + TextLog << 1;
    // A UTF-16 text, mark first: whatever follows is read as text, not decoded.
    QTest::addRow("a byte-order mark before a WAV") << "\xFF\xFE" + WavBytes(8000) << 0;
}

void TestRecordingLoading::aTextThatBeginsLikeARecordingIsALog()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frames);
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, bytes);
    Form1 form;
    const MessageBoxWatch boxes;
    Open(form, log);

    QCOMPARE(boxes.text, QString());
    QCOMPARE(form.module.InputPath, log);
    QCOMPARE(form.module.FrameCount, frames);
    QCOMPARE(ContentOf(log), bytes);
}

QTEST_MAIN(TestRecordingLoading)
#include "tst_RecordingLoading.moc"
