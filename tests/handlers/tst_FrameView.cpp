// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"

using namespace WindowTestKit;

// Checks Form1's frame view: where the scroll position and the "#n / count" counter land across a
// run of loads, that a load without frames at position zero leaves the screen and the files alone,
// and how values are shown with one decimal. Each load gets its own seed, so the frame line on
// Text6 tells which load and which frame it came from.
class TestFrameView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void positionAcrossLoads_data();
    void positionAcrossLoads();
    void loadWithoutFramesAtPositionZeroShowsNothing();
    void valuesWithOneDecimal_data();
    void valuesWithOneDecimal();

private:
    ScratchDirectory scratch;
};

namespace {

// A load of count frames; each load gets frames of its own (seed = its place in the list).
void RunLoads(Form1& form, const QList<int>& frameCounts)
{
    for (qsizetype i = 0; i < frameCounts.size(); ++i) {
        // The seed is the load's place in the list, so frames of different loads can be told apart
        // by their line.
        LoadFrames(form, frameCounts[i], static_cast<int>(i));
    }
}

} // namespace

void TestFrameView::positionAcrossLoads_data()
{
    QTest::addColumn<QList<int>>("before"); // loads before the move
    QTest::addColumn<int>("moveTo");        // -1: no move
    QTest::addColumn<QList<int>>("after");  // loads after the move
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("shownLoad"); // whose frame is on screen, -1: none yet
    QTest::addColumn<int>("shownFrame");

    QTest::addRow("first load shows frame 1")
        << QList<int>{17} << -1 << QList<int>{} << "#1 / 17" << 0 << 1;
    QTest::addRow("moving to 6") << QList<int>{17} << 6 << QList<int>{} << "#6 / 17" << 0 << 6;
    QTest::addRow("longer load keeps 10")
        << QList<int>{17} << 10 << QList<int>{30} << "#10 / 30" << 1 << 10;
    // A position past the new count moves to the last frame: at 10 with 3 frames the counter reads
    // #3 / 3 and load 1's frame 3 is shown.
    QTest::addRow("shorter load moves 10 to its last frame")
        << QList<int>{17} << 10 << QList<int>{3} << "#3 / 3" << 1 << 3;
    // The count drops to 0, yet the line on screen is frame 1 of load 0, still held in record 1.
    QTest::addRow("load without frames shows what record 1 holds")
        << QList<int>{17} << 10 << QList<int>{0} << "#1 / 0" << 0 << 1;
    // With no frame ever loaded, shownLoad -1 expects an empty frame line.
    QTest::addRow("first load without frames")
        << QList<int>{0} << -1 << QList<int>{} << "#1 / 0" << -1 << 0;
    QTest::addRow("moving to 0 after a load without frames")
        << QList<int>{0} << 0 << QList<int>{} << "#0 / 0" << -1 << 0;
    QTest::addRow("load with frames from 0")
        << QList<int>{0} << 0 << QList<int>{5} << "#1 / 5" << 1 << 1;
}

void TestFrameView::positionAcrossLoads()
{
    QFETCH(QList<int>, before);
    QFETCH(int, moveTo);
    QFETCH(QList<int>, after);
    QFETCH(QString, counter);
    QFETCH(int, shownLoad);
    QFETCH(int, shownFrame);

    Form1 form;
    RunLoads(form, before);
    if (moveTo >= 0) {
        form.HScroll1->SetValue(moveTo);
    }
    for (qsizetype i = 0; i < after.size(); ++i) {
        // Seeds go on from the loads before, so load i after the move has seed before.size() + i,
        // as shownLoad counts.
        LoadFrames(form, after[i], static_cast<int>(before.size() + i));
    }

    // Even after a load without frames the scroll bar stays enabled.
    QVERIFY(form.HScroll1->isEnabled());
    QCOMPARE(form.Text2->text(), counter);
    const QString frameLine =
        shownLoad < 0 ? QString() : ShownFrameLine(VariedFields(shownFrame, shownLoad));
    QCOMPARE(form.Text6->text(), frameLine);
}

void TestFrameView::loadWithoutFramesAtPositionZeroShowsNothing()
{
    Form1 form;
    LoadFrames(form, 0);
    form.HScroll1->SetValue(0);
    QCOMPARE(form.Text2->text(), QStringLiteral("#0 / 0"));
    // The first load's outputs are removed, so any rewrite by the second load would bring them
    // back.
    QVERIFY(QFile::remove(u"kit-log.info"_qs));
    QVERIFY(QFile::remove(u"kit-log.csv"_qs));
    // A marker that any repaint of the frame line would replace.
    form.Text6->setText(QStringLiteral("left as it was"));

    LoadFrames(form, 0);
    QCOMPARE(form.Text2->text(), QStringLiteral("#0 / 0"));
    QCOMPARE(form.Text6->text(), QStringLiteral("left as it was"));
    QVERIFY(!QFile::exists(u"kit-log.info"_qs));
    QVERIFY(!QFile::exists(u"kit-log.csv"_qs));
}

void TestFrameView::valuesWithOneDecimal_data()
{
    // Each row sets one channel's raw field in frame 1 and expects the text of that channel's box.
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");

    QTest::addRow("solar array 2153.5 mA") << 0 << 73 << "2153.5";
    QTest::addRow("battery charge -2000 mA") << 7 << 0 << "-2000.0";
    QTest::addRow("battery 6.6 V") << 8 << 0 << "6.6";
    QTest::addRow("charge regulator 0.15 V rounds up") << 10 << 1 << "0.2";
    QTest::addRow("calibration 0.5 V") << 23 << 50 << "0.5";
}

void TestFrameView::valuesWithOneDecimal()
{
    QFETCH(int, channel);
    QFETCH(int, raw);
    QFETCH(QString, shown);

    Form1 form;
    RawFields fields = VariedFields(1);
    // Only the tested channel changes; the other fields keep frame 1's values.
    fields[channel] = raw;
    Load(form, {FrameLine(fields)});
    QCOMPARE(form.Text1[channel]->text(), shown);
}

QTEST_MAIN(TestFrameView)
#include "tst_FrameView.moc"
