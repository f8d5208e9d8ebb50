// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Form1;
class Notices;
struct OutputPlace;

// Writes the report of the frame on screen to ReportPath.
void WriteReport(Form1& form);

// Sets CsvPath beside the input and writes every frame of the load to it.
void WriteCsv(Form1& form);

// Tells the user once, under the notice of kind ("report", "CSV table", …), where an output
// went instead of intendedPath and why, or that it was not written; settles that notice
// when it went to intendedPath.
void TellOutputPlace(Notices& notices, const QString& kind, const QString& intendedPath,
                     const OutputPlace& place, const QString& ext);
