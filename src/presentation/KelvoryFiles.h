// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The two kinds of file Kelvory writes beside its input.
enum class OutputKind { Report, Csv };

// ".info" or ".csv".
QString OutputExtension(OutputKind kind);

// Whether an output of kind may replace what is at path: nothing, an empty file, or a file
// that Kelvory itself wrote. Recognised strictly: a CSV whose first line is exactly the
// header Kelvory writes; a report whose last 25 lines are the line of 46 hyphens and 24
// lines, each beginning with its channel's name and ": ". Anything else, a folder, a
// device, and a file that cannot be read, is the user's and is kept. A link is judged by
// the file it leads to.
bool MayBeReplaced(const QString& path, OutputKind kind);
