// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void ConfigureLogFileDialog(QFileDialog& dialog)
{
    dialog.setWindowTitle(QFileDialog::tr("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog matches name patterns in any letter case (".TXT" too) on every
    // platform, and lets the shown filter names differ from their patterns: the trailing
    // parentheses hold the pattern, and hidden details show only the name before them.
    // "*" also lists files without any extension, which "*.*" would hide.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // A recording is told by its content under any filter; its filter only lists the usual
    // names of the formats the decoder reads.
    dialog.setNameFilters({QStringLiteral("Log Files (Text Files (*.txt) (*.txt)"),
                           QStringLiteral("All Files (*.*) (*)"),
                           QStringLiteral("Recordings (*.wav *.flac *.ogg *.opus *.mp3) "
                                          "(*.wav *.flac *.ogg *.opus *.mp3)")});
    dialog.selectNameFilter(dialog.nameFilters().front());
}

QString LogDialogFolder(const QString& lastLog)
{
    // The working directory never changes: typed text writes its files there.
    if (!lastLog.isEmpty()) {
        const QDir folder = QFileInfo(lastLog).absoluteDir();
        if (folder.exists()) {
            return folder.absolutePath();
        }
    }
    return QDir::currentPath();
}

QString ChooseLogFile(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent);
    ConfigureLogFileDialog(dialog);
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().front();
}
