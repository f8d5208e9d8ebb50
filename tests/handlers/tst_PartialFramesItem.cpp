// SPDX-License-Identifier: GPL-3.0-or-later
// File, Partial Frames: frame lines with digits not heard count as frames, and the window,
// the chart, the report and the CSV show what was heard and nothing else.
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "windows/ChannelChart.h"
#include "windows/LegacyScrollBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// A beacon log of six frame lines: two complete, three partial, and one with no value
// heard, which is no frame; frame 4 of the five was copied by ear.
const QString Fixture = QStringLiteral(KELVORY_FIXTURES "/pass-partial-frames.log");

QList<QByteArray> LinesOf(const QString& path)
{
    return ContentOf(path).split('\n');
}

} // namespace

class TestPartialFramesItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void tickingReloadsTheCurrentInput_data();
    void tickingReloadsTheCurrentInput();
    void aFrameShowsWhatWasHeard_data();
    void aFrameShowsWhatWasHeard();
    void theChartLeavesAGap();

private:
    // The fixture opened in File, Open, with Partial Frames ticked.
    void OpenWithPartialFrames(Form1& form);

    std::unique_ptr<ScratchDirectory> scratch;
};

void TestPartialFramesItem::OpenWithPartialFrames(Form1& form)
{
    const QString log = scratch->path() + u"/pass.txt"_qs;
    QVERIFY(QFile::copy(Fixture, log));
    Open(form, log);
    QVERIFY(!form.MenuFilePartial->isChecked()); // off at start
    form.MenuFilePartial->trigger();
    QVERIFY(form.module.PartialFrames);
}

void TestPartialFramesItem::tickingReloadsTheCurrentInput_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addRow("the log of File, Open") << false;
    QTest::addRow("the input box") << true;
}

void TestPartialFramesItem::tickingReloadsTheCurrentInput()
{
    QFETCH(bool, typed);
    Form1 form;
    QString csv = scratch->path() + u"/pass.csv"_qs;
    if (typed) {
        form.Text3->setPlainText(QString::fromUtf8(ContentOf(Fixture)));
        csv = scratch->path() + u"/temp.csv"_qs;
    } else {
        const QString log = scratch->path() + u"/pass.txt"_qs;
        QVERIFY(QFile::copy(Fixture, log));
        Open(form, log);
    }
    // Without the option a line with "?" is no frame: the complete ones and the hand copy.
    QCOMPARE(form.module.FrameCount, 3);

    form.MenuFilePartial->trigger();
    QCOMPARE(form.module.FrameCount, 5);
    QCOMPARE(form.Text2->text(), u"#1 / 5"_qs);
    QCOMPARE(ContentOf(csv).count("\r\n"), 6);

    form.MenuFilePartial->trigger();
    QCOMPARE(form.module.FrameCount, 3);
    QCOMPARE(form.Text2->text(), u"#1 / 3"_qs);
}

void TestPartialFramesItem::aFrameShowsWhatWasHeard_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QList<int>>("unknown");
    QTest::addColumn<QString>("colours");

    QTest::addRow("one temperature not heard")
        << 2 << QList<int>{13} << u"gggggggggggggegggggggggg"_qs;
    // 0.041 x 50 x 50 = 102.5 mW lies above 100; with no calibration heard, the frame is
    // judged by each value alone.
    QTest::addRow("the calibration not heard")
        << 3 << QList<int>{23} << u"ggggggggggggggggggggggre"_qs;
    QTest::addRow("copied by ear") << 4 << QList<int>{1, 7} << u"gegggggegggggggggggggggg"_qs;
    QTest::addRow("every value heard") << 5 << QList<int>{} << u"gggggggggggggggggggggggg"_qs;
}

void TestPartialFramesItem::aFrameShowsWhatWasHeard()
{
    QFETCH(int, frame);
    QFETCH(QList<int>, unknown);
    QFETCH(QString, colours);
    Form1 form;
    OpenWithPartialFrames(form);
    form.Check1->click();
    form.HScroll1->SetValue(frame);
    QCOMPARE(form.Text2->text(), u"#%1 / 5"_qs.arg(frame));

    const QList<QByteArray> report = LinesOf(scratch->path() + u"/pass.info"_qs);
    const QList<QByteArray> csvRow =
        LinesOf(scratch->path() + u"/pass.csv"_qs).at(frame).chopped(1).split(';');
    QCOMPARE(csvRow.size(), ChannelCount + 1);
    for (int k = 0; k < ChannelCount; ++k) {
        const QString channel = u"channel %1"_qs.arg(k);
        const QString shown = form.Text1[k]->text();
        // The report follows the input box's one empty line and the rule.
        const QByteArray reportLine = report.at(2 + k);
        if (unknown.contains(k)) {
            QVERIFY2(shown.isEmpty(), qPrintable(channel));
            QVERIFY2(reportLine.endsWith(": ? " + form.Label2[k]->text().toLatin1() + '\r'),
                     reportLine.constData());
            QVERIFY2(csvRow.at(k).isEmpty(), qPrintable(channel));
        } else {
            QVERIFY2(!shown.isEmpty(), qPrintable(channel));
            QVERIFY2(reportLine.contains(": " + shown.toLatin1() + ' '), reportLine.constData());
            QVERIFY2(!csvRow.at(k).isEmpty(), qPrintable(channel));
        }
    }
    QCOMPARE(ColourLetters(form), colours);
}

void TestPartialFramesItem::theChartLeavesAGap()
{
    Form1 form;
    OpenWithPartialFrames(form);
    // The end of the load charts channel 1, which frame 4 lacks.
    QCOMPARE(form.MSChart1->RowCount(), 5);
    for (int frame = 1; frame <= 5; ++frame) {
        QCOMPARE(form.MSChart1->RowHasPoint(frame), frame != 4);
    }
    QCOMPARE(form.MSChart1->RowValue(5), 1970.0 - 20 * 60);
}

QTEST_MAIN(TestPartialFramesItem)
#include "tst_PartialFramesItem.moc"
