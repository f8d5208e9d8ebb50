// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "decoding/ChannelTable.h"
#include "handlers/LoadHandlers.h"
#include "loading/FileState.h"
#include "presentation/CsvFormat.h"
#include "windows/Colours.h"
#include "windows/LegacyScrollBar.h"
#include "windows/LoadProgress.h"
#include "windows/Notices.h"
#include "windows/OptionArray.h"

#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// Checks what opening a log through Form1 does: the frames it reads, the report (.info) and CSV
// written beside the log, outputs that would replace the log or a user's file, unreadable paths,
// pipes, cancelled dialogs and cancelled long loads, and input that arrives while a log is read.
// LogOf builds a log of one opening line and, for each frame, its frame line and then a "QSB"
// noise line, all ended by the given line end; LogOf(17) thus holds 35 lines and gives a CSV of
// 18, one more than its frames. Each test function gets a fresh ScratchDirectory from init,
// dropped in cleanup, and InScratch names files in it. An empty path given to Open stands for a
// cancelled file dialog.
QByteArray LogOf(int frames, const QByteArray& lineEnd = "\r\n")
{
    QByteArray bytes = "log of a pass" + lineEnd;
    for (int frame = 1; frame <= frames; ++frame) {
        bytes += FrameLine(VariedFields(frame)).toLatin1() + lineEnd + "QSB" + lineEnd;
    }
    return bytes;
}

// The CSV that CsvBytes makes of the frames held in memory, so a test can check that the file on
// disk matches the current load.
QByteArray CsvOf(const Form1& form)
{
    return CsvBytes(ChannelNames(), form.module.Frames, form.module.FrameCount);
}

// Bounds the wait of a reader that opens the pipe at path: after a few seconds a writer
// opens it and closes it again, so a program that should have refused the pipe reads it
// to its end and the test fails, instead of hanging until CTest gives up.
class PipeWriterAfterAWhile {
public:
    explicit PipeWriterAfterAWhile(const QString& path)
        : pipe(QFile::encodeName(path)), worker([this] { run(); })
    {
    }
    // Sets done under the lock and wakes the worker, so a wait in progress ends at once; join
    // keeps the members alive until run has returned.
    ~PipeWriterAfterAWhile()
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_all();
        worker.join();
    }
    PipeWriterAfterAWhile(const PipeWriterAfterAWhile&) = delete;
    PipeWriterAfterAWhile& operator=(const PipeWriterAfterAWhile&) = delete;

private:
    void run()
    {
        std::unique_lock lock(mutex);
        // Waits three seconds first, ending early once the destructor sets done; an Open that
        // refused the pipe returns well within it, so no write open is tried.
        wake.wait_for(lock, std::chrono::seconds(3), [this] { return done; });
        while (!done) {
            // Without a reader, a writer's non-blocking open fails at once.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // The open succeeds only while a reader holds the pipe; closing it at once gives that
            // reader end of file, so its read ends.
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            // Retries every 50 ms until a reader appears or the destructor sets done.
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return done; });
        }
    }

    QByteArray pipe;
    std::mutex mutex;
    std::condition_variable wake;
    // Read and written only under mutex.
    bool done = false;
    std::thread worker; // last, so that it starts after the rest is made
};

} // namespace

class TestLogFileLoading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    // A new scratch folder for each test function, so files of one test never reach the next.
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void opensALogAndWritesBesideIt();
    void lineEndsOfEveryKind_data();
    void lineEndsOfEveryKind();
    void cancellingKeepsTheLoad();
    void aLogThatCannotBeReadChangesNothing_data();
    void aLogThatCannotBeReadChangesNothing();
    void outputsNeverReplaceTheLog_data();
    void outputsNeverReplaceTheLog();
    void aPathWithoutAPointGetsTheExtensionAppended();
    void anOutputThatCannotBeWrittenIsToldOnce();
    void typedTextAfterAFileWritesTheTemporaryFilesHere();
    void twoLogsInARow();
    void aFileOfTheUsersIsKept_data();
    void aFileOfTheUsersIsKept();
    void aPipeIsRefusedBeforeItIsOpened();
    void cancellingALongLoadIsAFailedLoadWithoutAWarning();
    void clicksWhileALogIsReadRunAfterItTheLatestOfEachKind();
    void anUnchangedCsvIsNotWrittenAgain();

private:
    QString InScratch(const QString& name) const { return scratch->path() + u'/' + name; }
    std::unique_ptr<ScratchDirectory> scratch;
};

void TestLogFileLoading::opensALogAndWritesBesideIt()
{
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, LogOf(17));
    Open(form, log);

    QCOMPARE(form.module.FrameCount, 17);
    QCOMPARE(form.Text7->text(), log);
    QCOMPARE(form.Text2->text(), u"#1 / 17"_qs);
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(1)));
    QCOMPARE(form.module.ReportPath, InScratch(u"pass1.info"_qs));
    QCOMPARE(form.module.CsvPath, InScratch(u"pass1.csv"_qs));

    const QByteArray report = ContentOf(InScratch(u"pass1.info"_qs));
    QVERIFY(report.startsWith("\r\n" + QByteArray(46, '-') + "\r\n"));
    QCOMPARE(report.count("\r\n"), 26);
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), 18);
    QCOMPARE(ContentOf(log), LogOf(17));
}

void TestLogFileLoading::lineEndsOfEveryKind_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frames");
    QTest::addRow("CR LF") << LogOf(3) << 3;
    QTest::addRow("CR") << LogOf(3, "\r") << 3;
    QTest::addRow("LF") << LogOf(3, "\n") << 3;
    // chopped(2) drops the final CR LF, so the last line, the noise after frame 3, ends without
    // one.
    QTest::addRow("last line without a line end") << LogOf(3).chopped(2) << 3;
    // An empty log still gives the counter "#1 / 0" and a CSV of one line.
    QTest::addRow("empty") << QByteArray() << 0;
}

void TestLogFileLoading::lineEndsOfEveryKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frames);
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, bytes);
    Open(form, log);
    QCOMPARE(form.module.FrameCount, frames);
    QCOMPARE(form.Text2->text(), u"#1 / %1"_qs.arg(frames));
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), frames + 1);
}

void TestLogFileLoading::cancellingKeepsTheLoad()
{
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, LogOf(5));
    Open(form, log);
    const QString valueOfChannel4 = form.Text1[4]->text();

    // A cancelled dialog keeps the 5 frames but forgets the input path; the first four value boxes
    // are cleared while box 4 keeps its value.
    Open(form, QString());
    QCOMPARE(form.module.FrameCount, 5);
    QCOMPARE(form.module.InputPath, QString());
    QCOMPARE(form.Text7->text(), QString());
    QCOMPARE(form.module.ReportPath, InScratch(u"pass1.info"_qs));
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(form.Text1[k]->text(), QString());
    }
    QCOMPARE(form.Text1[4]->text(), valueOfChannel4);

    // The next frame shown keeps the CSV beside the report of the frames on screen.
    QFile::remove(InScratch(u"pass1.csv"_qs));
    // With the CSV removed, showing frame 2 writes it again under the same name: 6 lines for 5
    // frames.
    form.HScroll1->SetValue(2);
    QCOMPARE(form.module.CsvPath, InScratch(u"pass1.csv"_qs));
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), 6);
}

void TestLogFileLoading::aLogThatCannotBeReadChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("missing") << u"missing.txt"_qs;
    QTest::addRow("a folder") << u"folder.txt"_qs;
}

void TestLogFileLoading::aLogThatCannotBeReadChangesNothing()
{
    QFETCH(QString, name);
    // Made in every row, so the "a folder" row opens a directory named like a log.
    QDir(scratch->path()).mkdir(u"folder.txt"_qs);
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, LogOf(5));
    Open(form, log);
    form.HScroll1->SetValue(3);
    const QByteArray report = ContentOf(InScratch(u"pass1.info"_qs));

    QString message;
    // Answers the message box that the failed open shows and keeps its text in message.
    AnswerNextMessageBox(&message);
    Open(form, InScratch(name));

    QVERIFY2(message.contains(name), qPrintable(message));
    QCOMPARE(form.module.FrameCount, 5);
    QCOMPARE(form.module.ReportPath, InScratch(u"pass1.info"_qs));
    QCOMPARE(form.Text2->text(), u"#3 / 5"_qs);
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(3)));
    // The failed open neither reloads nor moves the view: position 3 stays, and the report is byte
    // for byte the one before.
    QCOMPARE(ContentOf(InScratch(u"pass1.info"_qs)), report);
    QVERIFY(!QFile::exists(InScratch(u"missing.info"_qs)));
    QVERIFY(!QFile::exists(InScratch(u"folder.csv"_qs)));
}

void TestLogFileLoading::outputsNeverReplaceTheLog_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("reportName");
    QTest::addColumn<QString>("csvName");
    // When an output's usual name is the log itself, its extension is appended instead: log
    // pass1.csv writes its CSV to pass1.csv.csv.
    QTest::addRow("a log named like the CSV")
        << u"pass1.csv"_qs << u"pass1.info"_qs << u"pass1.csv.csv"_qs;
    QTest::addRow("a log named like the report")
        << u"pass1.info"_qs << u"pass1.info.info"_qs << u"pass1.csv"_qs;
}

void TestLogFileLoading::outputsNeverReplaceTheLog()
{
    QFETCH(QString, logName);
    QFETCH(QString, reportName);
    QFETCH(QString, csvName);
    Form1 form;
    const QString log = InScratch(logName);
    WriteFile(log, LogOf(4));
    Open(form, log);

    QCOMPARE(ContentOf(log), LogOf(4));
    QCOMPARE(ContentOf(InScratch(reportName)).count("\r\n"), 26);
    QCOMPARE(ContentOf(InScratch(csvName)).count("\r\n"), 5);
    QCOMPARE(form.OutputNotices->ShownCount(), 1);
    // For pass1.csv, mid(5) is ".csv", so the notice must name pass1.csv.csv, the output written
    // in place of the log.
    QVERIFY(form.OutputNotices->LastShown().contains(InScratch(logName + logName.mid(5))));

    // Told once, not on every frame shown; a cancelled dialog keeps the log safe too.
    form.HScroll1->SetValue(2);
    Open(form, QString());
    form.HScroll1->SetValue(3);
    QCOMPARE(ContentOf(log), LogOf(4));
    QCOMPARE(form.OutputNotices->ShownCount(), 1);
}

void TestLogFileLoading::aPathWithoutAPointGetsTheExtensionAppended()
{
    Form1 form;
    const QString log = InScratch(u"pass1"_qs);
    WriteFile(log, LogOf(2));
    // With no point in the name the extensions are appended: pass1 gives pass1.csv, 3 lines for 2
    // frames, and pass1.info.
    Open(form, log);
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), 3);
    QVERIFY(QFile::exists(InScratch(u"pass1.info"_qs)));
    QCOMPARE(ContentOf(log), LogOf(2));
}

void TestLogFileLoading::anOutputThatCannotBeWrittenIsToldOnce()
{
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, LogOf(3));
    // The CSV's name is a link into a folder that does not exist (yet).
    const QString missingFolder = InScratch(u"gone"_qs);
    // A link whose target's folder is missing makes each write of the CSV fail while the report is
    // still written.
    QVERIFY(QFile::link(missingFolder + u"/pass1.csv"_qs, InScratch(u"pass1.csv"_qs)));
    Open(form, log);

    QCOMPARE(form.module.FrameCount, 3); // the load goes on
    QCOMPARE(form.Text2->text(), u"#1 / 3"_qs);
    QVERIFY(QFile::exists(InScratch(u"pass1.info"_qs)));
    QCOMPARE(form.OutputNotices->ShownCount(), 1);
    QVERIFY(form.OutputNotices->LastShown().contains(
        u"could not be written to %1"_qs.arg(InScratch(u"pass1.csv"_qs))));
    form.HScroll1->SetValue(2);
    form.HScroll1->SetValue(3);
    // Frames shown after the failure do not tell it again.
    QCOMPARE(form.OutputNotices->ShownCount(), 1);

    // Once the CSV can be written again, a later failure is told again.
    QVERIFY(QDir().mkdir(missingFolder));
    form.HScroll1->SetValue(2);
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), 4);
    QVERIFY(QDir(missingFolder).removeRecursively());
    form.HScroll1->SetValue(1);
    // The successful write in between rearms the notice, so this failure is the second one shown.
    QCOMPARE(form.OutputNotices->ShownCount(), 2);
}

void TestLogFileLoading::twoLogsInARow()
{
    Form1 form;
    const QString first = InScratch(u"pass1.txt"_qs);
    const QString second = InScratch(u"pass2.txt"_qs);
    WriteFile(first, LogOf(5));
    WriteFile(second, LogOf(3));
    Open(form, first);
    Open(form, second);

    QCOMPARE(form.module.FrameCount, 3);
    QCOMPARE(form.Text2->text(), u"#1 / 3"_qs);
    QCOMPARE(ContentOf(InScratch(u"pass2.csv"_qs)).count("\r\n"), 4);
    // The first log's CSV stays as it was written, 6 lines for 5 frames; the second load writes
    // pass2's files.
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)).count("\r\n"), 6);
}

void TestLogFileLoading::aFileOfTheUsersIsKept_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<QString>("writtenInstead");
    QTest::addRow("a CSV of the user's")
        << u"my.logs/pass1.txt"_qs << u"my.csv"_qs << u"my.csv.csv"_qs;
    QTest::addRow("a report of the user's")
        << u"my.logs/pass1.txt"_qs << u"my.info"_qs << u"my.info.info"_qs;
}

void TestLogFileLoading::aFileOfTheUsersIsKept()
{
    QFETCH(QString, logName);
    QFETCH(QString, userFile);
    QFETCH(QString, writtenInstead);
    QVERIFY(QDir(scratch->path()).mkpath(QFileInfo(InScratch(logName)).path()));
    const QString log = InScratch(logName);
    WriteFile(log, LogOf(2));
    WriteFile(InScratch(userFile), "the user's own notes\r\n");
    Form1 form;
    Open(form, log);

    QCOMPARE(ContentOf(InScratch(userFile)), QByteArray("the user's own notes\r\n"));
    // Either row's output: a report, with its line of 46 dashes, or a CSV of 3 lines for 2 frames.
    QVERIFY(ContentOf(InScratch(writtenInstead)).contains(QByteArray(46, '-')) ||
            ContentOf(InScratch(writtenInstead)).count("\r\n") == 3);
    const QString notice = form.OutputNotices->LastShown();
    QVERIFY2(notice.contains(InScratch(userFile)) && notice.contains(InScratch(writtenInstead)) &&
                 notice.contains(u"not a file that Kelvory wrote"_qs),
             qPrintable(notice));

    // What Kelvory wrote itself it replaces: the next frame goes to the same names.
    form.HScroll1->SetValue(2);
    QCOMPARE(ContentOf(InScratch(userFile)), QByteArray("the user's own notes\r\n"));
    // The doubled name holds Kelvory's own output, so writing it again for frame 2 raises no
    // second notice.
    QCOMPARE(form.OutputNotices->ShownCount(), 1);
}

void TestLogFileLoading::aPipeIsRefusedBeforeItIsOpened()
{
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    WriteFile(log, LogOf(4));
    Open(form, log);
    const QString pipe = InScratch(u"pipe.txt"_qs);
    // A named pipe in the scratch folder, readable and writable by its owner only.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // Opening the pipe would wait for a writer that never comes.
    QString message;
    AnswerNextMessageBox(&message);
    {
        // The writer bounds the wait should Open open the pipe; it is destroyed, and stops, once
        // Open has returned.
        const PipeWriterAfterAWhile writer(pipe);
        Open(form, pipe);
    }

    QVERIFY2(message.contains(u"pipe.txt"_qs) && message.contains(u"not a file"_qs),
             qPrintable(message));
    QCOMPARE(form.module.FrameCount, 4);
    QCOMPARE(form.module.InputPath, QString());
    QCOMPARE(form.Text7->text(), QString());
    // The refused pipe leaves the earlier load's 4 frames and gets no outputs.
    QVERIFY(!QFile::exists(InScratch(u"pipe.csv"_qs)));
}

void TestLogFileLoading::cancellingALongLoadIsAFailedLoadWithoutAWarning()
{
    Form1 form;
    const QString first = InScratch(u"pass1.txt"_qs);
    WriteFile(first, LogOf(4));
    Open(form, first);
    const QByteArray csv = ContentOf(InScratch(u"pass1.csv"_qs));

    // Several chunks of the reader, so that the dialog shows while the log is read; in a
    // deep folder, whose path must not push the dialog off the screen.
    const QString deep = InScratch(u"deep/"_qs + QString(120, u'a') + u'/' + QString(120, u'b'));
    QVERIFY(QDir().mkpath(deep));
    const QString big = deep + u"/big.txt"_qs;
    // 3 MiB of 'x' on one line between two logs of 2 frames each: 4 frames in all.
    WriteFile(big, LogOf(2) + QByteArray(3 << 20, 'x') + "\r\n" + LogOf(2));
    // The progress dialog shows at once; the default of 500 is put back after Open.
    LoadProgress::ShowAfterMs = 0;
    bool dialogShown = false;
    bool dialogFits = false;
    bool returnCancelled = true;
    int framesWhileReading = -1;
    QTimer poll;
    // Interval 0 fires on every pass of the event loop, including passes made while the log is
    // read.
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // Acts once, on the first pass that finds the progress dialog modal.
        if (!dialog || dialogShown) {
            return;
        }
        dialogShown = true;
        dialogFits = dialog->frameGeometry().width() <= dialog->screen()->availableSize().width();
        // A stray Return, meant for the file dialog, does not cancel the load.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        returnCancelled = dialog->wasCanceled();
        // Typing while a log is read waits for the load to end.
        form.Text3->setPlainText(FrameLine(VariedFields(9)));
        framesWhileReading = form.module.FrameCount;
        // Escape cancels the load, which then ends as a failed load without a warning box.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    poll.start();
    QString message;
    AnswerNextMessageBox(&message);
    Open(form, big);
    LoadProgress::ShowAfterMs = 500;
    // Lets the typing held back during the load run now.
    QApplication::processEvents();

    QVERIFY(dialogShown);
    QVERIFY(dialogFits);
    QVERIFY(!returnCancelled);
    QVERIFY(!form.LoadGuard.Running());
    // The typing had changed nothing while the log was read: the first log's 4 frames were still
    // loaded.
    QCOMPARE(framesWhileReading, 4);
    QCOMPARE(message, QString()); // no warning
    // The cancelled load writes no outputs and leaves the first log's CSV as it was.
    QVERIFY(!QFile::exists(deep + u"/big.csv"_qs));
    QCOMPARE(ContentOf(InScratch(u"pass1.csv"_qs)), csv);
    QCOMPARE(form.Text7->text(), QString());
    // The typing waited, and ran once the load had ended.
    QCOMPARE(form.module.FrameCount, 1);
    // temp.csv in the scratch folder holds 2 lines for the one typed frame.
    QCOMPARE(ContentOf(InScratch(u"temp.csv"_qs)).count("\r\n"), 2);
}

void TestLogFileLoading::anUnchangedCsvIsNotWrittenAgain()
{
    Form1 form;
    const QString log = InScratch(u"pass1.txt"_qs);
    const QString csv = InScratch(u"pass1.csv"_qs);
    WriteFile(log, LogOf(4));
    Open(form, log);
    const auto written = FileState::Of(csv);
    // Compared below: a snapshot equal to this one means the step did not rewrite the CSV.
    QVERIFY(written.Exists);

    // A step leaves the CSV as it is: a rewrite would put a new file in its place.
    form.HScroll1->SetValue(2);
    QCOMPARE(FileState::Of(csv), written);
    QVERIFY(ContentOf(InScratch(u"pass1.info"_qs)).contains("Solar Array Cur"));

    // Changed by someone else (its size kept), it is written again.
    QByteArray changed = ContentOf(csv);
    // The third byte from the end lies in the last row, just before its CR LF; overwriting it
    // keeps the size.
    changed[changed.size() - 3] = '9';
    WriteFile(csv, changed);
    form.HScroll1->SetValue(3);
    // The next step sees the changed content and writes the CSV of the frames in memory again.
    QCOMPARE(ContentOf(csv), CsvOf(form));

    // Removed, it is written again.
    QVERIFY(QFile::remove(csv));
    form.HScroll1->SetValue(4);
    QCOMPARE(ContentOf(csv), CsvOf(form));

    // A new load of a log with the same name writes its own frames.
    const auto beforeLoad = FileState::Of(csv);
    WriteFile(log, LogOf(2));
    Open(form, log);
    // A new load replaces the CSV although it was unchanged: 3 lines for the new log's 2 frames.
    QVERIFY(FileState::Of(csv) != beforeLoad);
    QCOMPARE(ContentOf(csv).count("\r\n"), 3);
}

void TestLogFileLoading::typedTextAfterAFileWritesTheTemporaryFilesHere()
{
    QTemporaryDir logFolder;
    const QString log = logFolder.filePath(u"pass1.txt"_qs);
    WriteFile(log, LogOf(3));
    Form1 form;
    Open(form, log);
    QVERIFY(QFile::exists(logFolder.filePath(u"pass1.csv"_qs)));

    // Typed text writes temp.csv and temp.info in the scratch folder, not beside the log, whose
    // CSV keeps its 4 lines for 3 frames.
    form.Text3->insertPlainText(FrameLine(VariedFields(9)));
    QCOMPARE(form.module.FrameCount, 1);
    QCOMPARE(form.Text7->text(), log); // the path of the log stays shown
    QCOMPARE(ContentOf(InScratch(u"temp.csv"_qs)).count("\r\n"), 2);
    // The report of typed text starts with the typed frame line.
    QVERIFY(
        ContentOf(InScratch(u"temp.info"_qs)).startsWith(FrameLine(VariedFields(9)).toLatin1()));
    QVERIFY(!QFile::exists(logFolder.filePath(u"temp.csv"_qs)));
    QCOMPARE(ContentOf(logFolder.filePath(u"pass1.csv"_qs)).count("\r\n"), 4);
}

void TestLogFileLoading::clicksWhileALogIsReadRunAfterItTheLatestOfEachKind()
{
    Form1 form;
    const QString big = InScratch(u"big.txt"_qs);
    // Several chunks of the reader, so that the progress dialog shows while the log is read.
    WriteFile(big, LogOf(2) + QByteArray(3 << 20, 'x') + "\r\n" + LogOf(2));
    LoadProgress::ShowAfterMs = 0;
    QString titleWhileReading;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, [&] {
        if (!titleWhileReading.isEmpty() ||
            !qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            return;
        }
        // Clicks channel 3, then 5, while the dialog is up; the title read just after shows they
        // have not run yet.
        form.Option1->button(3)->click();
        form.Option1->button(5)->click();
        titleWhileReading = form.Frame1->title();
    });
    poll.start();
    Open(form, big);
    LoadProgress::ShowAfterMs = 500;
    poll.stop();

    QVERIFY(!titleWhileReading.isEmpty());
    QVERIFY(titleWhileReading != ChannelNames()[5]); // the clicks waited for the load
    QCOMPARE(form.module.FrameCount, 4);
    // After the load only the latest click took effect: channel 5 is selected and box 3 stays
    // white.
    QCOMPARE(form.Frame1->title(), ChannelNames()[5]);
    QCOMPARE(BoxColour(form.Text1[5]), ColorSelected);
    QCOMPARE(BoxColour(form.Text1[3]), ColorWhite);
}

QTEST_MAIN(TestLogFileLoading)
#include "tst_LogFileLoading.moc"
