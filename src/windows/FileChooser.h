// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The file-open dialog of File, Open: the chosen path, or an empty text when cancelled.
QString ChooseLogFile(QWidget* parent);

// Sets up a dialog as File, Open shows it: its title, filters and mode.
void ConfigureLogFileDialog(QFileDialog& dialog);
