// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/TerminalAnswer.h"
#include "windows/Fonts.h"
#include "windows/Form1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Before QApplication, which aborts when it finds no display.
    if (const std::optional<int> status = AnswerInTerminal(argc, argv)) {
        return *status;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvory"));
    QApplication::setApplicationVersion(QStringLiteral(KELVORY_VERSION));
    // Matches the running window to its menu entry, org.kelvory.Kelvory.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelvory.Kelvory"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelvory-icon.png")));
    InstallFontSubstitutes();

    Form1 window;
    window.show();
    return QApplication::exec();
}
