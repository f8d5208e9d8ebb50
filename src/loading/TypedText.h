// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QString>
#include <QStringView>

// The input box's text as the program reads it, from the editor's raw document text:
// each paragraph or line separator becomes CR LF; nothing else changes.
QString BoxTextFromDocument(QStringView rawDocumentText);

// Sets FrameCount to 0 and scans the box's text line by line, splitting at CR LF only.
// An empty text has no line; a text ending in CR LF has an empty last line.
void ScanTypedText(Module1& module, QStringView boxText);
