// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"

#include <QImage>
#include <QSignalSpy>

using namespace WindowTestKit;

namespace {

QList<int> PositionsReported(const QSignalSpy& spy)
{
    QList<int> positions;
    for (const QList<QVariant>& arguments : spy) {
        positions << arguments.at(0).toInt();
    }
    return positions;
}

} // namespace

class TestLegacyScrollBar : public QObject {
    Q_OBJECT

private slots:
    void clicksMoveTowardsTheMaximum_data();
    void clicksMoveTowardsTheMaximum();
    void newMaximumMovesThePositionWithinTheCall_data();
    void newMaximumMovesThePositionWithinTheCall();
    void draggingReportsOnlyOnRelease();
    void keysMoveAsOnWindows_data();
    void keysMoveAsOnWindows();
    void focusFrameIsDrawn();
};

// Each row puts the bar on the range 1..maximum, where a maximum of 0 gives the reversed range
// 1..0. It then expects each click on a part to move one step toward the maximum, or one step away
// for the left arrow and the left track. A click at the end of the range must report nothing.
void TestLegacyScrollBar::clicksMoveTowardsTheMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("part");
    QTest::addColumn<QList<int>>("notices");

    // The parts go into the int column "part" and are cast back to QStyle::SubControl when
    // clicked, as are the keys and modifiers in the key table.
    const int left = QStyle::SC_ScrollBarSubLine;
    const int right = QStyle::SC_ScrollBarAddLine;
    // In the range 1..0, "toward the maximum" means from 1 down to 0, so the right arrow lowers
    // the value here and the left arrow raises it.
    QTest::addRow("range 1..0, right arrow from 1") << 0 << 1 << right << QList<int>{0};
    QTest::addRow("range 1..0, left arrow from 0") << 0 << 0 << left << QList<int>{1};
    QTest::addRow("range 1..0, right arrow at 0") << 0 << 0 << right << QList<int>{};
    QTest::addRow("range 1..0, track from 1")
        << 0 << 1 << int(QStyle::SC_ScrollBarAddPage) << QList<int>{0};
    QTest::addRow("range 1..17, right arrow") << 17 << 5 << right << QList<int>{6};
    QTest::addRow("range 1..17, left arrow") << 17 << 5 << left << QList<int>{4};
    // Clicking the track moves by the same single step as an arrow: 5 becomes 6, not a larger page
    // jump.
    QTest::addRow("range 1..17, track right of the thumb")
        << 17 << 5 << int(QStyle::SC_ScrollBarAddPage) << QList<int>{6};
    QTest::addRow("range 1..17, track left of the thumb")
        << 17 << 5 << int(QStyle::SC_ScrollBarSubPage) << QList<int>{4};
    QTest::addRow("range 1..17, left arrow at 1") << 17 << 1 << left << QList<int>{};
}

void TestLegacyScrollBar::clicksMoveTowardsTheMaximum()
{
    QFETCH(int, maximum);
    QFETCH(int, start);
    QFETCH(int, part);
    QFETCH(QList<int>, notices);

    LegacyScrollBar bar;
    // The bar is shown at 81 by 25 so that the arrows and the track have on-screen areas to click.
    bar.resize(81, 25);
    bar.SetMax(maximum);
    bar.SetValue(start);
    // Checks that the starting value was accepted before any click, including 1 in the reversed
    // range 1..0.
    QCOMPARE(bar.Value(), start);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    QSignalSpy spy(&bar, &LegacyScrollBar::changed);
    ClickPart(&bar, static_cast<QStyle::SubControl>(part));
    QCOMPARE(PositionsReported(spy), notices);
    // When no notice is expected, the value must stay at start; otherwise it must equal the last
    // reported position.
    QCOMPARE(bar.Value(), notices.isEmpty() ? start : notices.last());
}

void TestLegacyScrollBar::newMaximumMovesThePositionWithinTheCall_data()
{
    QTest::addColumn<int>("firstMaximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("newMaximum");
    QTest::addColumn<QList<int>>("notices");

    // The first maximum and start set the scene; the new maximum must pull an out-of-range value
    // back into 1..newMaximum. For example, 10 becomes 3 with maximum 3, and 10 becomes 1 in the
    // range 1..0.
    QTest::addRow("shorter range moves 10 to its end") << 17 << 10 << 3 << QList<int>{3};
    QTest::addRow("range 1..0 moves 10 to 1") << 17 << 10 << 0 << QList<int>{1};
    QTest::addRow("range 1..0 keeps 1 without notice") << 17 << 1 << 0 << QList<int>{};
    QTest::addRow("range 1..0 keeps 0") << 0 << 0 << 0 << QList<int>{};
    // A value of 0 is valid only in the range 1..0, so widening the range to 1..5 moves it to 1,
    // with a notice.
    QTest::addRow("range 1..5 moves 0 to 1") << 0 << 0 << 5 << QList<int>{1};
    QTest::addRow("longer range keeps 2") << 3 << 2 << 17 << QList<int>{};
}

void TestLegacyScrollBar::newMaximumMovesThePositionWithinTheCall()
{
    QFETCH(int, firstMaximum);
    QFETCH(int, start);
    QFETCH(int, newMaximum);
    QFETCH(QList<int>, notices);

    // The bar is never shown here, so SetMax and its notice must work on a hidden widget.
    LegacyScrollBar bar;
    bar.SetMax(firstMaximum);
    bar.SetValue(start);
    QList<int> seenInside;
    // The slot runs during the emission, since the sender and receiver share a thread. Reading
    // Value() there proves the new position is stored before changed is emitted, not after SetMax
    // returns.
    connect(&bar, &LegacyScrollBar::changed, &bar, [&] { seenInside << bar.Value(); });

    bar.SetMax(newMaximum);
    QCOMPARE(seenInside, notices);
    // The new maximum must be kept even when the value is clamped.
    QCOMPARE(bar.Max(), newMaximum);
    QCOMPARE(bar.Value(), notices.isEmpty() ? start : notices.last());
}

// While the thumb is held, moves to 8 and then 12 must report nothing. Releasing it must report
// only the final position, 12, once.
void TestLegacyScrollBar::draggingReportsOnlyOnRelease()
{
    LegacyScrollBar bar;
    bar.resize(300, 25);
    bar.SetMax(17);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy spy(&bar, &LegacyScrollBar::changed);

    bar.setSliderDown(true);
    bar.setSliderPosition(8);
    bar.setSliderPosition(12);
    QCOMPARE(PositionsReported(spy), QList<int>{});
    bar.setSliderDown(false);
    QCOMPARE(PositionsReported(spy), QList<int>{12});
}

// Right and Down add one and Left and Up subtract one. Page Down and Page Up also move by a single
// step. Home goes to 1 and End goes to the maximum, and a key that would pass an end reports
// nothing.
void TestLegacyScrollBar::keysMoveAsOnWindows_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("notices");

    QTest::addRow("Right") << 17 << 5 << int(Qt::Key_Right) << int(Qt::NoModifier) << QList<int>{6};
    QTest::addRow("Down") << 17 << 5 << int(Qt::Key_Down) << int(Qt::NoModifier) << QList<int>{6};
    QTest::addRow("Left") << 17 << 5 << int(Qt::Key_Left) << int(Qt::NoModifier) << QList<int>{4};
    QTest::addRow("Up") << 17 << 5 << int(Qt::Key_Up) << int(Qt::NoModifier) << QList<int>{4};
    QTest::addRow("Page Down") << 17 << 5 << int(Qt::Key_PageDown) << int(Qt::NoModifier)
                               << QList<int>{6};
    QTest::addRow("Page Up") << 17 << 5 << int(Qt::Key_PageUp) << int(Qt::NoModifier)
                             << QList<int>{4};
    QTest::addRow("Home") << 17 << 5 << int(Qt::Key_Home) << int(Qt::NoModifier) << QList<int>{1};
    QTest::addRow("End") << 17 << 5 << int(Qt::Key_End) << int(Qt::NoModifier) << QList<int>{17};
    QTest::addRow("Left at 1") << 17 << 1 << int(Qt::Key_Left) << int(Qt::NoModifier)
                               << QList<int>{};
    QTest::addRow("Page Up at 1") << 17 << 1 << int(Qt::Key_PageUp) << int(Qt::NoModifier)
                                  << QList<int>{};
    QTest::addRow("Home at 1") << 17 << 1 << int(Qt::Key_Home) << int(Qt::NoModifier)
                               << QList<int>{};
    QTest::addRow("Right at 17") << 17 << 17 << int(Qt::Key_Right) << int(Qt::NoModifier)
                                 << QList<int>{};
    QTest::addRow("End at 17") << 17 << 17 << int(Qt::Key_End) << int(Qt::NoModifier)
                               << QList<int>{};
    QTest::addRow("range 1..0, Right from 1")
        << 0 << 1 << int(Qt::Key_Right) << int(Qt::NoModifier) << QList<int>{0};
    // In the range 1..0, End goes to the maximum 0, and Home goes back to 1.
    QTest::addRow("range 1..0, End from 1")
        << 0 << 1 << int(Qt::Key_End) << int(Qt::NoModifier) << QList<int>{0};
    QTest::addRow("range 1..0, Home from 0")
        << 0 << 0 << int(Qt::Key_Home) << int(Qt::NoModifier) << QList<int>{1};
    QTest::addRow("range 1..0, Left at 1")
        << 0 << 1 << int(Qt::Key_Left) << int(Qt::NoModifier) << QList<int>{};
    // The numeric keypad's arrows and page keys, with Num Lock off, come with the keypad
    // modifier: they step as the main keys do.
    const int keypad = Qt::KeypadModifier;
    QTest::addRow("keypad Right") << 17 << 5 << int(Qt::Key_Right) << keypad << QList<int>{6};
    QTest::addRow("keypad Down") << 17 << 5 << int(Qt::Key_Down) << keypad << QList<int>{6};
    QTest::addRow("keypad Left") << 17 << 5 << int(Qt::Key_Left) << keypad << QList<int>{4};
    QTest::addRow("keypad Up") << 17 << 5 << int(Qt::Key_Up) << keypad << QList<int>{4};
    QTest::addRow("keypad Page Down")
        << 17 << 5 << int(Qt::Key_PageDown) << keypad << QList<int>{6};
    QTest::addRow("keypad Page Up") << 17 << 5 << int(Qt::Key_PageUp) << keypad << QList<int>{4};
    QTest::addRow("keypad Home") << 17 << 5 << int(Qt::Key_Home) << keypad << QList<int>{1};
    QTest::addRow("keypad End") << 17 << 5 << int(Qt::Key_End) << keypad << QList<int>{17};
}

void TestLegacyScrollBar::keysMoveAsOnWindows()
{
    QFETCH(int, maximum);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, notices);

    LegacyScrollBar bar;
    bar.resize(81, 25);
    bar.SetMax(maximum);
    bar.SetValue(start);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    QSignalSpy spy(&bar, &LegacyScrollBar::changed);
    // The key goes straight to the bar, so these cases do not depend on which widget holds focus.
    QTest::keyClick(&bar, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(PositionsReported(spy), notices);
    QCOMPARE(bar.Value(), notices.isEmpty() ? start : notices.last());
}

// Checks that a highlight-coloured frame surrounds the bar only while it has keyboard focus.
void TestLegacyScrollBar::focusFrameIsDrawn()
{
    LegacyScrollBar bar;
    bar.resize(81, 25);
    bar.SetMax(17);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QColor highlight = bar.palette().color(QPalette::Highlight);
    // Counts the pixels on the image's outer edge that match the palette's highlight colour. Each
    // corner is visited twice, once by each loop.
    const auto edgeInHighlight = [&] {
        const QImage picture = bar.grab().toImage();
        int count = 0;
        for (int x = 0; x < picture.width(); ++x) {
            count += picture.pixelColor(x, 0) == highlight;
            count += picture.pixelColor(x, picture.height() - 1) == highlight;
        }
        for (int y = 0; y < picture.height(); ++y) {
            count += picture.pixelColor(0, y) == highlight;
            count += picture.pixelColor(picture.width() - 1, y) == highlight;
        }
        // True only if every visit matched. For an 81 by 25 image, that means 2 * (81 + 25) = 212
        // visits, so a frame with even one gap fails.
        return count == 2 * (picture.width() + picture.height());
    };
    // The window is activated first because focus only takes effect in an active window. Clearing
    // focus then gives a baseline with no frame.
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    bar.clearFocus();
    QVERIFY(!bar.hasFocus());
    QVERIFY(!edgeInHighlight());

    bar.setFocus(Qt::OtherFocusReason);
    // Focus can arrive later through the event loop, so this waits for it before grabbing the
    // image.
    QTRY_VERIFY(bar.hasFocus());
    QVERIFY(edgeInHighlight());
}

QTEST_MAIN(TestLegacyScrollBar)
#include "tst_LegacyScrollBar.moc"
