// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the picture of the main window for the documentation. It writes only when
// KELVORY_WRITE_SCREENSHOT=1, and looks best on a real display (QT_QPA_PLATFORM=xcb).
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"
#include "windows/OptionArray.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace WindowTestKit;

namespace {

// A pass as a listener copies it: the battery charging while the panels turn through the
// sunlight, the calibration channel steady at 0.5 V, and one copy with a Morse error.
QStringList PassLog()
{
    const int panel[] = {62, 58, 55, 57, 63, 70, 76, 80, 78, 71, 66, 61};
    QStringList lines{QStringLiteral("AO-7 mode B, 2010-03-14 18:02 UTC"), QString()};
    for (int frame = 0; frame < 12; ++frame) {
        RawFields raw = {73, panel[frame], 96, 88, 97, 35, 12 + frame, 55, 71, 68, 90, 52,
                         48, 41,           45, 50, 43, 40, 47,         60, 70, 60, 40, 50};
        if (frame == 7) {
            raw[22] = 99;
        }
        QString line = QStringLiteral("HI HI");
        for (int k = 0; k < ChannelCount; ++k) {
            line += QStringLiteral(" %1%2").arg(k / 4 + 1).arg(raw[k], 2, 10, QLatin1Char('0'));
        }
        lines << line;
    }
    return lines;
}

} // namespace

class TestMainWindowScreenshot : public QObject {
    Q_OBJECT

private slots:
    void writeScreenshot();
};

void TestMainWindowScreenshot::writeScreenshot()
{
    if (qEnvironmentVariable("KELVORY_WRITE_SCREENSHOT") != u"1") {
        QSKIP("set KELVORY_WRITE_SCREENSHOT=1 to write docs/main-window.png");
    }
    PrepareApplication();
    ScratchDirectory scratch;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QStringList log = PassLog();
    {
        // The text is shown as pasted; the load itself is the one every loader ends with.
        const QSignalBlocker quiet(form.Text3);
        form.Text3->setPlainText(log.join(u'\n'));
    }
    QTest::mouseClick(form.Option1->button(1), Qt::LeftButton);
    form.Check1->click();
    Load(form, log);
    form.HScroll1->SetValue(8);
    QTest::qWait(200);

    const QString path = QStringLiteral(KELVORY_DOCS "/main-window.png");
    QVERIFY(QDir().mkpath(QStringLiteral(KELVORY_DOCS)));
    QVERIFY2(form.grab().save(path), qPrintable(path));
}

QTEST_MAIN(TestMainWindowScreenshot)
#include "tst_MainWindowScreenshot.moc"
