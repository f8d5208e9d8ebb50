// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The file-open dialog of File, Open, opened in folder: the chosen path, or an empty text
// when cancelled.
QString ChooseLogFile(QWidget* parent, const QString& folder);

// The folder File, Open starts in: that of the log loaded last, while it exists, or else
// the folder the program was started in. Empty lastLog: no log has been loaded.
QString LogDialogFolder(const QString& lastLog);

// Sets up a dialog as File, Open shows it: its title, filters and mode.
void ConfigureLogFileDialog(QFileDialog& dialog);
