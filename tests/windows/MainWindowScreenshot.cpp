// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the picture of the main window for the documentation: not a test, and not run by
// CTest. Run it on a display (QT_QPA_PLATFORM=xcb), with the picture's path as argument:
//   xvfb-run build/test/tests/kelvory_screenshot docs/main-window.png
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"
#include "windows/OptionArray.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cstdio>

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

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvory_screenshot PICTURE.png\n");
        return 2;
    }
    const QString picture = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    PrepareApplication();
    QTemporaryDir scratch; // the files the shown frames write
    QDir::setCurrent(scratch.path());
    Form1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    form.Check1->click();
    // Pasted into the input box: the typed-text load fills the window.
    form.Text3->setPlainText(PassLog().join(u'\n'));
    form.HScroll1->SetValue(8);
    QTest::qWait(200);
    if (!form.grab().save(picture)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
        return 1;
    }
    return 0;
}
