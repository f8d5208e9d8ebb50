// SPDX-License-Identifier: GPL-3.0-or-later
// The windows at twice the normal size, as on a high-density screen: the offscreen
// screen of 800 × 800 pixels then offers 400 × 400, less than the main window needs.
#include "WindowTestKit.h"
#include "windows/Form2.h"
#include "windows/WindowPlacement.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>

using namespace WindowTestKit;

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void placeInFreeArea_data();
    void placeInFreeArea();
    void mainWindowTooLargeKeepsMenuAndInputOnScreen();
    void infoWindowTooWideOpensAtTopLeft();
};

void TestWindowPlacement::placeInFreeArea_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("topLeft");

    // A 1280 × 1024 screen; a window that fits is centred: (1280 − 768) / 2 = 256 and (1024 − 730)
    // / 2 = 147.
    const QRect screen(0, 0, 1280, 1024);
    QTest::addRow("fits: centred") << QSize(768, 730) << screen << QPoint(256, 147);
    QTest::addRow("just fits") << QSize(1280, 1024) << screen << QPoint(0, 0);
    // When either side is too large the window goes to the area's top-left corner in both
    // directions, e.g. 1534 × 900 gets (0, 0), not a centred y.
    QTest::addRow("too wide") << QSize(1534, 900) << screen << QPoint(0, 0);
    QTest::addRow("too tall") << QSize(1000, 1458) << screen << QPoint(0, 0);
    // On a second screen, the area's own corner (1280, 32) is used.
    QTest::addRow("too large for a second screen")
        << QSize(1534, 1458) << QRect(1280, 32, 1280, 992) << QPoint(1280, 32);
}

void TestWindowPlacement::placeInFreeArea()
{
    QFETCH(QSize, window);
    QFETCH(QRect, area);
    QFETCH(QPoint, topLeft);

    QCOMPARE(WindowTopLeft(window, area), topLeft);
}

void TestWindowPlacement::mainWindowTooLargeKeepsMenuAndInputOnScreen()
{
    ScratchDirectory scratch;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect free = form.screen()->availableGeometry();
    QVERIFY(form.width() > free.width());

    // Too wide for the screen, the window's frame starts at the free area's corner, so the menu
    // bar and the input box begin on screen.
    QCOMPARE(form.frameGeometry().topLeft(), free.topLeft());
    const QRect menu(form.menuBar()->mapToGlobal(QPoint(0, 0)), form.menuBar()->size());
    QVERIFY(free.contains(menu.topLeft()));
    const QRect input(form.Text3->mapToGlobal(QPoint(0, 0)), form.Text3->size());
    QVERIFY(free.contains(input.topLeft()));
}

void TestWindowPlacement::infoWindowTooWideOpensAtTopLeft()
{
    Form2 info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const QRect free = info.screen()->availableGeometry();
    // The info window is also wider than the free area and opens at its top-left corner.
    QVERIFY(info.width() > free.width());
    QCOMPARE(info.frameGeometry().topLeft(), free.topLeft());
}

int main(int argc, char* argv[])
{
    // The scale factor must be in the environment before QApplication is made, which is why this
    // file has its own main instead of QTEST_MAIN.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowPlacement.moc"
