// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "handlers/FrameView.h"
#include "windows/LegacyScrollBar.h"

#include <QImage>

using namespace WindowTestKit;

namespace {

// The columns of a box's picture where the text left ink: pixels much darker than the
// grey background.
struct InkSpan {
    int leftPx = -1;
    int rightPx = -1;
    int widthPx() const { return leftPx < 0 ? 0 : rightPx - leftPx + 1; }
};

InkSpan InkOf(const QImage& image)
{
    InkSpan span;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 176) {
                span.leftPx = span.leftPx < 0 ? x : span.leftPx;
                span.rightPx = x;
                break;
            }
        }
    }
    return span;
}

// Whether the counter box draws its whole text: the ink it leaves is as wide as the text
// is in the box's own font, measured by that font's metrics.
void VerifyWholeText(QLineEdit* box)
{
    const QImage picture = box->grab().toImage();
    const InkSpan ink = InkOf(picture);
    const int textWidthPx = box->fontMetrics().tightBoundingRect(box->text()).width();
    QVERIFY2(ink.widthPx() >= textWidthPx - 1,
             qPrintable(QStringLiteral("\"%1\": %2 px of ink for %3 px of text")
                            .arg(box->text())
                            .arg(ink.widthPx())
                            .arg(textWidthPx)));
}

} // namespace

class TestFrameCounter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void lastFrameOfALongLoad();
    void wholeAtEveryLength_data();
    void wholeAtEveryLength();

private:
    ScratchDirectory scratch;
};

void TestFrameCounter::lastFrameOfALongLoad()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadFrames(form, 137);
    form.HScroll1->SetValue(137);

    QCOMPARE(form.Text2->text(), QStringLiteral("#137 / 137"));
    VerifyWholeText(form.Text2);
    QCOMPARE(form.Text2->font().pointSizeF(), FormFont().pointSizeF());
}

void TestFrameCounter::wholeAtEveryLength_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<bool>("inFormFont");

    QTest::addRow("22 of 30") << 22 << 30 << true;
    QTest::addRow("10000 of 10000") << 10000 << 10000 << true;
    QTest::addRow("243854 of 243854") << 243854 << 243854 << true;
    QTest::addRow("999999 of 999999") << 999999 << 999999 << true;
    QTest::addRow("1234567 of 1234567") << 1234567 << 1234567 << false;
    QTest::addRow("98765432 of 98765432") << 98765432 << 98765432 << false;
    QTest::addRow("1 of 3 after a long text") << 1 << 3 << true;
}

// The counter's text comes from the frame view; here it is set directly, since a load of
// a million frames would only slow the test.
void TestFrameCounter::wholeAtEveryLength()
{
    QFETCH(int, position);
    QFETCH(int, frameCount);
    QFETCH(bool, inFormFont);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Text2->setText(CounterText(98765432, 98765432));
    form.Text2->setText(CounterText(position, frameCount));

    VerifyWholeText(form.Text2);
    if (inFormFont) {
        QCOMPARE(form.Text2->font().pointSizeF(), FormFont().pointSizeF());
    } else {
        QVERIFY(form.Text2->font().pointSizeF() < FormFont().pointSizeF());
    }
}

QTEST_MAIN(TestFrameCounter)
#include "tst_FrameCounter.moc"
