// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "windows/ChannelChart.h"
#include "windows/LegacyScrollBar.h"
#include "windows/LoadProgress.h"
#include "windows/LogFollower.h"
#include "windows/Notices.h"
#include "windows/OptionArray.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSaveFile>

#include <memory>
#include <vector>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// Frames first to last of a pass, each after a noise line; seed tells passes apart.
QByteArray FramesOf(int first, int last, int seed = 0)
{
    // Each frame gets a "QSB" noise line before it and both end in CR LF; FramesOf(4, 5) gives
    // four lines: QSB, frame 4, QSB, frame 5.
    QByteArray bytes;
    for (int frame = first; frame <= last; ++frame) {
        bytes += "QSB\r\n" + FrameLine(VariedFields(frame, seed)).toLatin1() + "\r\n";
    }
    return bytes;
}

void Append(const QString& path, const QByteArray& bytes)
{
    // Append mode adds to the end, the way a copying program grows the log; the full byte count
    // must be written.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Long enough for a reload that should not happen to have happened.
void WaitPastAReload()
{
    // One reload gap plus two modal retry periods of the follower.
    QTest::qWait(LogFollower::ReloadGapMs + 2 * LogFollower::ModalRetryMs);
}

// Records every modal window that shows up (and closes it, so the test goes on).
class ModalWatch {
public:
    ModalWatch()
    {
        // Polls every 10 ms, records the class name of any active modal widget and closes it so a
        // blocked test goes on; seen stays empty when no modal widget shows up.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        poll.start();
    }
    QStringList seen;

private:
    QTimer poll;
};

// Counts the long-load progress dialogs that show, from the moment it is made; the dialog
// shows at once while it lives.
class ProgressDialogWatch : public QObject {
public:
    ProgressDialogWatch()
    {
        // A wait of zero makes any progress dialog show at once; the previous value was saved by
        // the member initializer of shownAfterMs, which runs before this body, and the destructor
        // restores it.
        LoadProgress::ShowAfterMs = 0;
        // A filter on the application sees the Show event of every object, including progress
        // dialogs made deep inside a load.
        QApplication::instance()->installEventFilter(this);
    }
    ~ProgressDialogWatch() override
    {
        QApplication::instance()->removeEventFilter(this);
        LoadProgress::ShowAfterMs = shownAfterMs;
    }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) {
            ++shown;
        }
        // Returning false lets every event go on to its target; the filter only counts.
        return false;
    }

private:
    int shownAfterMs = LoadProgress::ShowAfterMs;
};

} // namespace

class TestLogFollowing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init()
    {
        // A fresh scratch folder for each test function and each data row, so logs and the report
        // files beside them never carry over from one to the next.
        scratch = std::make_unique<ScratchDirectory>();
        log = scratch->path() + u"/pass.txt"_qs;
    }
    void cleanup() { scratch.reset(); }

    void followsAGrowingLog_data();
    void followsAGrowingLog();
    void keepsTheChosenChannelAndTheLimitColours();
    void readsARewrittenLogFromItsStart_data();
    void readsARewrittenLogFromItsStart();
    void waitsForARemovedLogWithoutAMessageBox();
    void reloadsAreCoalescedAndSpaced();
    void changesWaitWhileTheUserIsBusy_data();
    void changesWaitWhileTheUserIsBusy();
    void untickedNothingIsFollowedAndTickingCatchesUp();
    void onlyALogOfFileOpenIsFollowed_data();
    void onlyALogOfFileOpenIsFollowed();
    void aHalfWrittenLastLineWaitsUntilTheLogIsStill();
    void aFollowedReloadShowsNoProgressDialog();

private:
    // Opens a log of frames frames and ticks "Follow Log".
    void OpenAndFollow(Form1& form, int frames)
    {
        // Preconditions checked here: the log loads with exactly frames frames and the Follow Log
        // action ends ticked.
        WriteFile(log, FramesOf(1, frames));
        Open(form, log);
        QCOMPARE(form.module.FrameCount, frames);
        form.MenuFileFollow->trigger();
        QVERIFY(form.MenuFileFollow->isChecked());
    }

    std::unique_ptr<ScratchDirectory> scratch;
    QString log;
};

void TestLogFollowing::followsAGrowingLog_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedPosition");
    // Columns: frames at the start, position set before the log grows by two, and where it must
    // end up. On the last frame, 3 of 3, it moves to 5 of 5; stepped back to 2, it stays at 2.
    QTest::addRow("on the last frame moves to the new last") << 3 << 3 << 5;
    QTest::addRow("stepped back stays") << 3 << 2 << 2;
    // With zero frames the position counts as the last, so once two frames arrive it is 2.
    QTest::addRow("no frames yet counts as the last") << 0 << 1 << 2;
}

void TestLogFollowing::followsAGrowingLog()
{
    QFETCH(int, frames);
    QFETCH(int, position);
    QFETCH(int, expectedPosition);
    Form1 form;
    OpenAndFollow(form, frames);
    form.HScroll1->SetValue(position);

    // Two more frames arrive; QTRY_COMPARE waits for the follower's reload.
    Append(log, FramesOf(frames + 1, frames + 2));
    QTRY_COMPARE(form.module.FrameCount, frames + 2);
    QCOMPARE(form.HScroll1->Value(), expectedPosition);
    // The counter reads "#position / count", e.g. "#5 / 5" for the first row.
    QCOMPARE(form.Text2->text(), u"#%1 / %2"_qs.arg(expectedPosition).arg(frames + 2));
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(expectedPosition)));
    QCOMPARE(form.Text7->text(), log);

    // The files are what a load of the grown log from File, Open writes.
    const QString report = scratch->path() + u"/pass.info"_qs;
    const QString csv = scratch->path() + u"/pass.csv"_qs;
    // The report and CSV are read before a second window loads the same log and overwrites them,
    // then read again and compared.
    const QByteArray followedReport = ContentOf(report);
    const QByteArray followedCsv = ContentOf(csv);
    Form1 manual;
    Open(manual, log);
    // The manual window is set to the same frame as the followed one before the files are read
    // again.
    manual.HScroll1->SetValue(expectedPosition);
    QCOMPARE(followedReport, ContentOf(report));
    QCOMPARE(followedCsv, ContentOf(csv));
}

void TestLogFollowing::keepsTheChosenChannelAndTheLimitColours()
{
    // Channel 0 is the one selected at start, so a channel other than 0 shows whether the choice
    // survives a reload.
    constexpr int chosen = 8;
    Form1 form;
    OpenAndFollow(form, 3);
    form.Check1->click();
    form.Option1->button(chosen)->click();
    // Stepping shows a frame, which brings the limit colours back over the highlight.
    form.HScroll1->SetValue(2);
    form.HScroll1->SetValue(3);

    // After two frames arrive, the selection, the frame title and one chart row per frame of
    // channel 8 must all be kept.
    Append(log, FramesOf(4, 5));
    QTRY_COMPARE(form.module.FrameCount, 5);
    QCOMPARE(form.Option1->Selected(), chosen);
    QCOMPARE(form.Frame1->title(), form.module.Channels[chosen].Name);
    QCOMPARE(form.MSChart1->RowCount(), 5);
    for (int frame = 1; frame <= 5; ++frame) {
        QCOMPARE(form.MSChart1->RowValue(frame), form.module.Frames(frame).Values[chosen]);
    }
    // Every value box must show one of the two limit colours after the reload, not any other
    // colour.
    for (int k = 0; k < ChannelCount; ++k) {
        const QColor colour = Colour(form, k);
        QVERIFY2(colour == ColorInRange || colour == ColorOutOfRange, qPrintable(colour.name()));
    }
}

void TestLogFollowing::readsARewrittenLogFromItsStart_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::addRow("truncated and written again") << false;
    QTest::addRow("replaced by a new file under its name") << true;
}

void TestLogFollowing::readsARewrittenLogFromItsStart()
{
    QFETCH(bool, byRename);
    Form1 form;
    OpenAndFollow(form, 5);
    form.HScroll1->SetValue(5);

    // Seed 1 makes the frames of the new pass differ from the old ones, so the shown frame line
    // proves the new content was read.
    const QByteArray nextPass = FramesOf(1, 2, 1);
    if (byRename) {
        // QSaveFile writes a temporary file and renames it over the log on commit, so the log
        // becomes a new file under the same name.
        QSaveFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(nextPass);
        QVERIFY(file.commit());
    } else {
        WriteFile(log, nextPass);
    }
    // The count drops from 5 to 2; the position was on the last frame, so it moves to the new
    // last, "#2 / 2".
    QTRY_COMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.Text2->text(), u"#2 / 2"_qs);
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(2, 1)));

    // Still followed after the replacement.
    Append(log, FramesOf(3, 3, 1));
    QTRY_COMPARE(form.module.FrameCount, 3);
}

void TestLogFollowing::waitsForARemovedLogWithoutAMessageBox()
{
    Form1 form;
    OpenAndFollow(form, 5);
    form.HScroll1->SetValue(4);
    // Made after the open, so it only records modal windows that come up once the log is removed.
    const ModalWatch modals;

    QVERIFY(QFile::remove(log));
    // The failure is reported through the notices, with the log's path, while the loaded frames,
    // position and path stay as they were.
    QTRY_VERIFY(form.OutputNotices->LastShown().contains(u"cannot be read"_qs));
    QVERIFY(form.OutputNotices->LastShown().contains(log));
    QCOMPARE(form.module.FrameCount, 5);
    QCOMPARE(form.Text2->text(), u"#4 / 5"_qs);
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(4)));
    QCOMPARE(form.Text7->text(), log);

    QVERIFY(form.OutputNotices->Showing());

    // When the log returns with 7 frames, position 4 is kept since it was not the last, and the
    // notice goes away.
    WriteFile(log, FramesOf(1, 7));
    QTRY_COMPARE(form.module.FrameCount, 7);
    QCOMPARE(form.Text2->text(), u"#4 / 7"_qs);
    QVERIFY(!form.OutputNotices->Showing());
    // No modal window may have shown at any point.
    QCOMPARE(modals.seen, QStringList());
}

void TestLogFollowing::reloadsAreCoalescedAndSpaced()
{
    Form1 form;
    OpenAndFollow(form, 1);
    // Reload ends are recorded as times since this clock started, through the follower's reloaded
    // signal.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> endsMs;
    connect(form.Follower, &LogFollower::reloaded, this,
            [&] { endsMs.push_back(clock.elapsed()); });

    // A writer that adds a frame every 40 ms for over a second.
    for (int frame = 2; frame <= 30; ++frame) {
        // Twenty-nine single frames, 2 to 30, 40 ms apart: about 1.2 s of writing.
        Append(log, FramesOf(frame, frame));
        QTest::qWait(40);
    }
    QTRY_COMPARE(form.module.FrameCount, 30);
    // Measured on the clock, not taken from the follower's own constant: at most one
    // reload in each half second, so a busy log leaves the window usable.
    constexpr qint64 GapMs = 500;
    // At least two reloads must have happened, and each gap between successive ends must be at
    // least 500 ms; ends at 120 and 610 ms would fail with "490 ms".
    QVERIFY2(endsMs.size() >= 2, qPrintable(u"%1 reloads"_qs.arg(endsMs.size())));
    for (size_t i = 1; i < endsMs.size(); ++i) {
        QVERIFY2(endsMs[i] - endsMs[i - 1] >= GapMs,
                 qPrintable(u"%1 ms"_qs.arg(endsMs[i] - endsMs[i - 1])));
    }
}

void TestLogFollowing::changesWaitWhileTheUserIsBusy_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addRow("a modal dialog is open") << true;
    QTest::addRow("the scroll bar's thumb is held") << false;
}

void TestLogFollowing::changesWaitWhileTheUserIsBusy()
{
    QFETCH(bool, dialog);
    Form1 form;
    OpenAndFollow(form, 2);
    std::vector<int> framesAtReload;
    connect(form.Follower, &LogFollower::reloaded, this,
            [&] { framesAtReload.push_back(form.module.FrameCount); });

    // A child dialog of the form; it only blocks when shown modal, otherwise the scroll bar's
    // thumb is held down instead.
    QDialog modal(&form);
    if (dialog) {
        modal.setModal(true);
        modal.show();
        QCOMPARE(QApplication::activeModalWidget(), &modal);
    } else {
        form.HScroll1->setSliderDown(true);
    }
    // Three frames, 3 to 5, arrive 100 ms apart while the user is busy; none may be loaded and no
    // reload may run.
    for (int frame = 3; frame <= 5; ++frame) {
        Append(log, FramesOf(frame, frame));
        QTest::qWait(100);
    }
    WaitPastAReload();
    QCOMPARE(form.module.FrameCount, 2);
    QVERIFY(framesAtReload.empty());

    if (dialog) {
        modal.close();
    } else {
        form.HScroll1->setSliderDown(false);
    }
    // Releasing the dialog or the thumb lets the waiting changes be read.
    QTRY_VERIFY(!framesAtReload.empty());
    // One reload took every change made meanwhile.
    QCOMPARE(framesAtReload.front(), 5);
}

void TestLogFollowing::untickedNothingIsFollowedAndTickingCatchesUp()
{
    Form1 form;
    WriteFile(log, FramesOf(1, 3));
    Open(form, log);
    // Appended before Follow Log is ticked: no reload may run, so ReloadCount stays 0.
    Append(log, FramesOf(4, 5));
    WaitPastAReload();
    QCOMPARE(form.module.FrameCount, 3);
    QCOMPARE(form.Follower->ReloadCount(), 0);

    // Ticking reads the two frames that arrived while unticked.
    form.MenuFileFollow->trigger();
    QTRY_COMPARE(form.module.FrameCount, 5);

    // Unticked again: the log is let go.
    form.MenuFileFollow->trigger();
    Append(log, FramesOf(6, 6));
    WaitPastAReload();
    QCOMPARE(form.module.FrameCount, 5);
}

void TestLogFollowing::onlyALogOfFileOpenIsFollowed_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("framesAfter");
    // Typed text that holds no frame leaves 0 frames; a cancelled Open keeps the 3 frames loaded.
    QTest::addRow("typed text") << true << 0;
    QTest::addRow("a cancelled Open") << false << 3;
}

void TestLogFollowing::onlyALogOfFileOpenIsFollowed()
{
    QFETCH(bool, typed);
    QFETCH(int, framesAfter);
    Form1 form;
    OpenAndFollow(form, 3);
    if (typed) {
        form.Text3->setPlainText(u"no frame here"_qs);
    } else {
        Open(form, QString());
    }
    // In both cases the log is no longer followed, so these appends are not read.
    Append(log, FramesOf(4, 5));
    WaitPastAReload();
    QCOMPARE(form.module.FrameCount, framesAfter);
    QCOMPARE(form.Follower->ReloadCount(), 0);

    // The next Open follows again, the tick unchanged.
    Open(form, log);
    // The Open reads the two frames appended while the log was not followed, giving 5.
    QCOMPARE(form.module.FrameCount, 5);
    Append(log, FramesOf(6, 6));
    QTRY_COMPARE(form.module.FrameCount, 6);
}

void TestLogFollowing::aHalfWrittenLastLineWaitsUntilTheLogIsStill()
{
    // A UTF-8 log whose zeros are slashed: one byte of a "Ø" alone is no UTF-8, and would
    // turn the whole log into Windows-1252 text, where no frame of it is a frame any more.
    const QByteArray slashedZero = "\xC3\x98";
    Form1 form;
    WriteFile(log, FramesOf(1, 3).replace("0", slashedZero));
    Open(form, log);
    QCOMPARE(form.module.FrameCount, 3);
    form.HScroll1->SetValue(3);
    form.MenuFileFollow->trigger();
    std::vector<int> framesAtReload;
    connect(form.Follower, &LogFollower::reloaded, this,
            [&] { framesAtReload.push_back(form.module.FrameCount); });

    // The frame 4 line is encoded the same way; halfOfAZero is the index just past the first byte
    // of its first slashed zero, so the first append ends in the middle of that two-byte sequence.
    const QByteArray next = FrameLine(VariedFields(4)).toUtf8().replace("0", slashedZero);
    const qsizetype halfOfAZero = next.indexOf(slashedZero) + 1;
    Append(log, "QSB\r\n" + next.first(halfOfAZero));
    // A reload runs but must leave 3 frames: the cut line is not read as a frame.
    QTRY_VERIFY(!framesAtReload.empty());
    QCOMPARE(framesAtReload.front(), 3);

    // Complete, but without its line end: the writer may not be done with it.
    Append(log, next.sliced(halfOfAZero));
    // A second reload sees the complete line, still without its line end, and also keeps 3 frames.
    QTRY_VERIFY(framesAtReload.size() >= 2);
    QCOMPARE(framesAtReload[1], 3);

    // Read once the log has been still for a while.
    QTRY_COMPARE(form.module.FrameCount, 4);
    QCOMPARE(form.Text2->text(), u"#4 / 4"_qs);
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(4)));
}

void TestLogFollowing::aFollowedReloadShowsNoProgressDialog()
{
    Form1 form;
    // The watch is made before the open, so the File, Open load is counted too.
    ProgressDialogWatch watch;
    OpenAndFollow(form, 3);
    // With no wait before it, File, Open shows the dialog.
    QVERIFY(watch.shown > 0);

    // Counting starts again; two followed reloads, of one and then two frames, must show no
    // progress dialog.
    watch.shown = 0;
    Append(log, FramesOf(4, 4));
    QTRY_COMPARE(form.module.FrameCount, 4);
    Append(log, FramesOf(5, 6));
    QTRY_COMPARE(form.module.FrameCount, 6);
    QCOMPARE(watch.shown, 0);
}

QTEST_MAIN(TestLogFollowing)
#include "tst_LogFollowing.moc"
