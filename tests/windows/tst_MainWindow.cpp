// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "decoding/ChannelTable.h"
#include "windows/ChannelChart.h"
#include "windows/Form2.h"
#include "windows/LegacyScrollBar.h"
#include "windows/OptionArray.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

using namespace WindowTestKit;

namespace {

// Top-level Form2 windows that are visible; hidden or closed ones are not counted.
QList<Form2*> InfoWindows()
{
    QList<Form2*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* info = qobject_cast<Form2*>(widget); info && info->isVisible()) {
            windows << info;
        }
    }
    return windows;
}

// Action texts in order; a separator has an empty text, which appears as an empty string.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions) {
        texts << action->text();
    }
    return texts;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void startState();
    void placesAt96Dpi_data();
    void placesAt96Dpi();
    void channelNamesFitTheirLabels();
    void menusWithoutShortcuts();
    void scrollBarFollowsCheckBoxInTabOrder();
    void clickedScrollBarStepsByKeyboard();
    void infoWindowIsSingle();
    void infoWindowOutlivesTheMainWindow();
    void exitClosesEveryWindow();
};

void TestMainWindow::startState()
{
    Form1 form;
    // A fresh module with its channels set up gives the names and units the labels should show.
    Module1 expected;
    InitChannels(expected);

    QCOMPARE(form.windowTitle(), QStringLiteral("Kelvory"));
    for (int k = 0; k < ChannelCount; ++k) {
        QCOMPARE(form.Label1[k]->text(), expected.Channels[k].Name);
        QCOMPARE(form.Label2[k]->text(), expected.Channels[k].Unit);
        QCOMPARE(form.Text1[k]->text(), QString());
        // Only channel 0 starts white and selected; every other value box has the platform's entry
        // colour.
        QCOMPARE(Colour(form, k), k == 0 ? ColorWhite : PlatformEntryColour);
        QCOMPARE(form.Option1->button(k)->isChecked(), k == 0);
    }
    QCOMPARE(form.Frame1->title(), QStringLiteral("Graph"));
    QCOMPARE(form.MSChart1->RowCount(), 0);
    // Disabled, with minimum and value 1, until frames are loaded.
    QVERIFY(!form.HScroll1->isEnabled());
    QCOMPARE(form.HScroll1->Min(), 1);
    QCOMPARE(form.HScroll1->Value(), 1);
    QVERIFY(!form.Check1->isChecked());
    QCOMPARE(form.Text2->text(), QString());
    QCOMPARE(form.Text6->text(), QString());
    QCOMPARE(form.MSChart1->toolTip(), QStringLiteral("graphical value"));
}

void TestMainWindow::placesAt96Dpi_data()
{
    QTest::addColumn<QString>("name");
    // Each row gives a control's object name and its geometry in its parent's coordinates, e.g.
    // the chart sits at (8, 16) inside its frame, not in the window.
    QTest::addColumn<QRect>("place");

    QTest::addRow("input box") << QStringLiteral("Text3") << QRect(8, 8, 753, 137);
    QTest::addRow("frame line") << QStringLiteral("Text6") << QRect(8, 147, 721, 24);
    QTest::addRow("chart in its frame") << QStringLiteral("MSChart1") << QRect(8, 16, 737, 281);
    QTest::addRow("scroll bar") << QStringLiteral("HScroll1") << QRect(680, 680, 81, 25);
    QTest::addRow("counter, room for six digits")
        << QStringLiteral("Text2") << QRect(576, 680, 97, 19);
    QTest::addRow("check box left of the counter")
        << QStringLiteral("Check1") << QRect(484, 680, 89, 17);
    QTest::addRow("path left of the check box")
        << QStringLiteral("Text7") << QRect(8, 680, 469, 17);
    // Buttons of an option array are named after the array, an underscore and the index, e.g.
    // Option1_0.
    QTest::addRow("first option button") << QStringLiteral("Option1_0") << QRect(8, 32, 17, 17);
    QTest::addRow("last name of the left column")
        << QStringLiteral("Label1_7") << QRect(32, 144, 121, 17);
    QTest::addRow("middle column value box")
        << QStringLiteral("Text1_13") << QRect(408, 112, 49, 19);
    QTest::addRow("right column unit") << QStringLiteral("Label2_16") << QRect(712, 32, 25, 17);
    QTest::addRow("narrower last name") << QStringLiteral("Label1_23") << QRect(528, 144, 113, 17);
}

void TestMainWindow::placesAt96Dpi()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    Form1 form;
    // The central widget is 767 × 711 pixels at 96 dpi.
    QCOMPARE(form.centralWidget()->size(), QSize(767, 711));
    const auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
}

void TestMainWindow::channelNamesFitTheirLabels()
{
    Form1 form;
    for (const QLabel* label : form.Label1) {
        // horizontalAdvance gives the width of the text in the label's own font; it must fit the
        // contents rectangle, and a label that does not fit is named in the failure.
        const int textWidthPx = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(textWidthPx <= label->contentsRect().width(), qPrintable(label->text()));
    }
}

void TestMainWindow::menusWithoutShortcuts()
{
    Form1 form;
    QCOMPARE(Texts(form.menuBar()->actions()),
             (QStringList{QStringLiteral("File"), QStringLiteral("Info")}));
    QCOMPARE(Texts(form.MnuFile->actions()),
             (QStringList{QStringLiteral("Open"), QStringLiteral("Listen"),
                          QStringLiteral("Follow Log"), QStringLiteral("Join Split Frames"),
                          QStringLiteral("Partial Frames"), QString(), QStringLiteral("Exit")}));
    // The empty entry at index 5 is a separator, before Exit.
    QVERIFY(form.MnuFile->actions().at(5)->isSeparator());
    // The three toggles are checkable and all start unticked.
    for (const QAction* toggle : {form.MenuFileFollow, form.MenuFileJoin, form.MenuFilePartial}) {
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->isChecked());
    }
    // Info is an action of the menu bar with no menu of its own, so triggering it acts at once.
    QVERIFY(!form.MnuInfo->menu());
    // Every action of the form, including those in no menu, must have no shortcut.
    for (const QAction* action : form.findChildren<QAction*>()) {
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    }
}

void TestMainWindow::scrollBarFollowsCheckBoxInTabOrder()
{
    ScratchDirectory scratch;
    Form1 form;
    form.show();
    form.activateWindow();
    // Keyboard focus only reaches a window that is active, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    LoadFrames(form, 3);

    form.Check1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.Check1->hasFocus());
    // Tab from the check box must move focus to the scroll bar, the next control in tab order.
    QTest::keyClick(form.Check1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.HScroll1);
}

void TestMainWindow::clickedScrollBarStepsByKeyboard()
{
    ScratchDirectory scratch;
    Form1 form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    LoadFrames(form, 17);
    form.Text3->setFocus();

    // A click on the right arrow steps from frame 1 to 2 and gives the scroll bar focus, so keys
    // then go to it.
    ClickPart(form.HScroll1, QStyle::SC_ScrollBarAddLine);
    QVERIFY(form.HScroll1->hasFocus());
    QCOMPARE(form.Text2->text(), QStringLiteral("#2 / 17"));

    QSignalSpy changes(form.HScroll1, &LegacyScrollBar::changed);
    // End jumps to the last frame, 17, with one changed signal; a second End at the last frame
    // emits nothing more.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(form.Text2->text(), QStringLiteral("#17 / 17"));
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(17)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(changes.size(), 1);
}

void TestMainWindow::infoWindowIsSingle()
{
    Form1 form;
    // Triggering Info twice leaves one visible window.
    form.MnuInfo->trigger();
    form.MnuInfo->trigger();
    QCOMPARE(InfoWindows().size(), 1);
    const Form2* info = InfoWindows().first();
    QCOMPARE(info->windowTitle(), QStringLiteral(" Info"));
    QCOMPARE(info->Label2->text(), QStringLiteral("Version 0.9    (March 14, 2010)"));
    QCOMPARE(info->size(), QSize(407, 203));
}

// The program ends when its event loop does; these run the loop as the program does, with
// a time limit in case it never ends.
void TestMainWindow::infoWindowOutlivesTheMainWindow()
{
    Form1 form;
    form.show();
    form.MnuInfo->trigger();
    QPointer<Form2> info = InfoWindows().value(0);
    QVERIFY(info);

    // Set only if the loop still runs 50 ms after the main window closed; the timer's context is
    // the info window, so the timer is dropped if that window is destroyed first.
    bool runningAfterMainWindowClosed = false;
    QTimer::singleShot(0, &form, [&] {
        form.close();
        QTimer::singleShot(50, info.data(), [&] {
            runningAfterMainWindowClosed = true;
            info->close();
        });
    });
    // After 10 s the loop is ended with 2, which fails the comparison with 0 instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(runningAfterMainWindowClosed);
}

void TestMainWindow::exitClosesEveryWindow()
{
    Form1 form;
    form.show();
    form.MnuInfo->trigger();
    QPointer<Form2> info = InfoWindows().value(0);
    QVERIFY(info);

    // Exit runs from inside the loop, like a menu click, and must end it with 0.
    QTimer::singleShot(0, &form, [&] { form.MenuFileExit->trigger(); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form.isVisible());
    // The info window may have been deleted, which QPointer shows as null, or only hidden.
    QVERIFY(!info || !info->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
