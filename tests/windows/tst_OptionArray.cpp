// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/OptionArray.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestOptionArray : public QObject {
    Q_OBJECT

private slots:
    void clicksAndSelections_data();
    void clicksAndSelections();
};

void TestOptionArray::clicksAndSelections_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("target");
    // clicks lists the indexes the clicked signal must report; a program Select of the button
    // already selected reports none, while a mouse click on it still reports one.
    QTest::addColumn<QList<int>>("clicks");

    QTest::addRow("mouse on another button") << 0 << true << 2 << QList<int>{2};
    QTest::addRow("mouse on the selected button") << 2 << true << 2 << QList<int>{2};
    QTest::addRow("program selects another button") << 0 << false << 1 << QList<int>{1};
    QTest::addRow("program selects the selected button") << 1 << false << 1 << QList<int>{};
}

void TestOptionArray::clicksAndSelections()
{
    QFETCH(int, selected);
    QFETCH(bool, byMouse);
    QFETCH(int, target);
    QFETCH(QList<int>, clicks);

    QWidget parent;
    OptionArray options(&parent, QStringLiteral("Option1"), 3);
    for (int k = 0; k < options.count(); ++k) {
        // Buttons get distinct geometry so the mouse click lands on the target.
        options.button(k)->setGeometry(8 + 24 * k, 8, 17, 17);
    }
    QCOMPARE(options.button(2)->objectName(), QStringLiteral("Option1_2"));
    // Sets the starting selection before the handler is connected.
    options.SelectQuietly(selected);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QList<int> seen;
    // The handler runs at once and already sees the new selection.
    connect(&options, &OptionArray::clicked, &options, [&](int k) {
        QCOMPARE(options.Selected(), k);
        seen << k;
    });
    if (byMouse) {
        QTest::mouseClick(options.button(target), Qt::LeftButton);
    } else {
        options.Select(target);
    }

    QCOMPARE(seen, clicks);
    QCOMPARE(options.Selected(), target);
    // Exactly one button, the target, ends checked.
    for (int k = 0; k < options.count(); ++k) {
        QCOMPARE(options.button(k)->isChecked(), k == target);
    }
}

QTEST_MAIN(TestOptionArray)
#include "tst_OptionArray.moc"
