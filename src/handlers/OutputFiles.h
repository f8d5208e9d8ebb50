// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Form1;

// Writes the report of the frame on screen to ReportPath.
void WriteReport(Form1& form);

// Sets CsvPath beside the input and writes every frame of the load to it.
void WriteCsv(Form1& form);
