// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"
#include "windows/OptionArray.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace WindowTestKit;

namespace {

// Checks how the limit colours switched by Check1 and the selection colours of Option1 take turns
// in the channel boxes, read back by ColourLetters as one letter per box in channel order. Letters
// only turns a Latin-1 pattern into a QString for comparison. HealthyFields gives a frame with
// every value in range, so a test changes one field to move only that channel's box out of range.
// ClickOption clicks a channel's button with the mouse, so forms that use it are shown first.
QString Letters(const char* pattern)
{
    return QString::fromLatin1(pattern);
}

// A frame whose every value lies within its range; battery voltage 11.6 V, calibration
// 0.5 V, RF power 2304 65.6 mW.
RawFields HealthyFields()
{
    RawFields raw;
    raw.fill(50);
    raw[0] = 10;
    raw[6] = 10;
    raw[22] = 40;
    return raw;
}

void ClickOption(Form1& form, int channel)
{
    QTest::mouseClick(form.Option1->button(channel), Qt::LeftButton);
}

} // namespace

class TestLimitColours : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void coloursAtTheEndOfALoad_data();
    void coloursAtTheEndOfALoad();
    void selectionAndLimitColoursTakeTurns();
    void checkBoxWithoutFramesChangesNothing_data();
    void checkBoxWithoutFramesChangesNothing();

private:
    ScratchDirectory scratch;
};

void TestLimitColours::coloursAtTheEndOfALoad_data()
{
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("colours");

    QTest::addRow("channel 1 was selected: limit colours stay")
        << 1 << 22 << 99 << Letters("ggggggggggggggggggggggrg");
    // The load selects channel 1 at its end; with another channel selected before, that selection
    // paints over the limit colours.
    QTest::addRow("channel 5 was selected: selecting channel 1 paints over them")
        << 5 << 22 << 99 << Letters("wywwwwwwwwwwwwwwwwwwwwww");
    QTest::addRow("solar array 2153.5 mA lies within 0 to 3000")
        << 1 << 0 << 73 << Letters("gggggggggggggggggggggggg");
    QTest::addRow("calibration 0.4 V marks every box")
        << 1 << 23 << 40 << Letters("rrrrrrrrrrrrrrrrrrrrrrrr");
    // The limit is judged on the shown text: raw 54 reads 0.5 and passes, while raw 40 reads 0.4
    // and marks every box.
    QTest::addRow("calibration judged as shown: 0.54 V reads 0.5")
        << 1 << 23 << 54 << Letters("gggggggggggggggggggggggg");
}

void TestLimitColours::coloursAtTheEndOfALoad()
{
    QFETCH(int, selectedBefore);
    QFETCH(int, channel);
    QFETCH(int, raw);
    QFETCH(QString, colours);

    Form1 form;
    // Shown and exposed first, since ClickOption sends a real mouse click.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ClickOption(form, selectedBefore);
    form.Check1->click();
    RawFields fields = HealthyFields();
    fields[channel] = raw;
    Load(form, {FrameLine(fields)});

    QVERIFY(form.Check1->isChecked());
    QCOMPARE(ColourLetters(form), colours);
}

void TestLimitColours::selectionAndLimitColoursTakeTurns()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ClickOption(form, 1);
    form.Check1->click();
    RawFields outOfRange = HealthyFields();
    outOfRange[22] = 99;
    // Frame 1 is in range, frame 2 has channel 22 out of range; the view starts on frame 1.
    Load(form, {FrameLine(HealthyFields()), FrameLine(outOfRange)});
    QCOMPARE(ColourLetters(form), Letters("gggggggggggggggggggggggg"));

    ClickOption(form, 8);
    // Selecting channel 8 shows selection colours until the next frame shown brings the limit
    // colours back.
    QCOMPARE(ColourLetters(form), Letters("wwwwwwwwywwwwwwwwwwwwwww"));
    form.HScroll1->SetValue(2);
    QCOMPARE(ColourLetters(form), Letters("ggggggggggggggggggggggrg"));

    // Unticked, every box takes the same letter and stepping frames keeps it; ticking again
    // repaints the limits of frame 1, now shown.
    form.Check1->click();
    QCOMPARE(ColourLetters(form), Letters("eeeeeeeeeeeeeeeeeeeeeeee"));
    form.HScroll1->SetValue(1);
    QCOMPARE(ColourLetters(form), Letters("eeeeeeeeeeeeeeeeeeeeeeee"));
    form.Check1->click();
    QCOMPARE(ColourLetters(form), Letters("gggggggggggggggggggggggg"));
}

void TestLimitColours::checkBoxWithoutFramesChangesNothing_data()
{
    QTest::addColumn<bool>("loadWithoutFrames");
    QTest::addColumn<QString>("colours");

    // Without frames, ticking and unticking leave the letters as they were, whatever they were
    // before.
    QTest::addRow("before any load") << false << Letters("weeeeeeeeeeeeeeeeeeeeeee");
    QTest::addRow("after a load without frames") << true << Letters("wywwwwwwwwwwwwwwwwwwwwww");
}

void TestLimitColours::checkBoxWithoutFramesChangesNothing()
{
    QFETCH(bool, loadWithoutFrames);
    QFETCH(QString, colours);

    Form1 form;
    if (loadWithoutFrames) {
        Load(form, {QStringLiteral("HI HI no frame here")});
    }
    QCOMPARE(ColourLetters(form), colours);
    form.Check1->click();
    QVERIFY(form.Check1->isChecked());
    QCOMPARE(ColourLetters(form), colours);
    form.Check1->click();
    QVERIFY(!form.Check1->isChecked());
    QCOMPARE(ColourLetters(form), colours);
}

QTEST_MAIN(TestLimitColours)
#include "tst_LimitColours.moc"
