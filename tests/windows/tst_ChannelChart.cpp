// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "windows/ChannelChart.h"
#include "windows/OptionArray.h"

#include <QGroupBox>
#include <QRadioButton>

using namespace WindowTestKit;

class TestChannelChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void rowsAfterLoadsAndClicks_data();
    void rowsAfterLoadsAndClicks();
    void channelClickBeforeAnyLoad();

private:
    ScratchDirectory scratch;
};

void TestChannelChart::rowsAfterLoadsAndClicks_data()
{
    QTest::addColumn<QList<int>>("loads");
    QTest::addColumn<int>("clicked"); // -1: no click after the loads
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("chartedLoad");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("caption");

    QTest::addRow("a load charts channel 1")
        << QList<int>{12} << -1 << 1 << 0 << 12 << "+X Solar Panel Cur ";
    QTest::addRow("clicking channel 8 charts battery voltage")
        << QList<int>{12} << 8 << 8 << 0 << 12 << "Battery Voltage    ";
    QTest::addRow("a load of 12 after one of 30")
        << QList<int>{30, 12} << -1 << 1 << 1 << 12 << "+X Solar Panel Cur ";
    QTest::addRow("a load without frames keeps the chart")
        << QList<int>{30, 0} << -1 << 1 << 0 << 30 << "+X Solar Panel Cur ";
    QTest::addRow("clicking a channel without frames keeps the chart")
        << QList<int>{30, 0} << 8 << 1 << 0 << 30 << "Battery Voltage    ";
    QTest::addRow("a load of 1") << QList<int>{1} << -1 << 1 << 0 << 1 << "+X Solar Panel Cur ";
}

void TestChannelChart::rowsAfterLoadsAndClicks()
{
    QFETCH(QList<int>, loads);
    QFETCH(int, clicked);
    QFETCH(int, channel);
    QFETCH(int, chartedLoad);
    QFETCH(int, rows);
    QFETCH(QString, caption);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<Module1> loaded;
    for (qsizetype i = 0; i < loads.size(); ++i) {
        LoadFrames(form, loads[i], static_cast<int>(i));
        loaded << form.module;
    }
    if (clicked >= 0) {
        QTest::mouseClick(form.Option1->button(clicked), Qt::LeftButton);
    }

    QCOMPARE(form.Frame1->title(), caption);
    QCOMPARE(form.MSChart1->RowCount(), rows);
    for (int row = 1; row <= rows; ++row) {
        QCOMPARE(form.MSChart1->RowLabel(row), QString::number(row));
        QCOMPARE(form.MSChart1->RowValue(row), loaded[chartedLoad].Frames(row).Values[channel]);
    }
}

void TestChannelChart::channelClickBeforeAnyLoad()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Option1->button(5), Qt::LeftButton);

    QCOMPARE(form.Frame1->title(), QStringLiteral("RF Power Out 70/2  "));
    for (int k = 0; k < ChannelCount; ++k) {
        QCOMPARE(Colour(form, k), k == 5 ? ColorSelected : ColorWhite);
    }
    QCOMPARE(form.MSChart1->RowCount(), 0);
}

QTEST_MAIN(TestChannelChart)
#include "tst_ChannelChart.moc"
