// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QFile;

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

// The rule MayBeReplaced applies, for any kind of file Kelvory writes: nothing, an empty
// file, or a regular file that can be read and that wroteIt, given it opened at its start,
// recognises as Kelvory's. A link is judged by the file it leads to.
bool MayBeReplacedIf(const QString& path, const std::function<bool(QFile& file)>& wroteIt);
