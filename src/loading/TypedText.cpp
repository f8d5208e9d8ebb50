// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/TypedText.h"

#include "decoding/FrameScanner.h"

#include <QChar>

QString BoxTextFromDocument(QStringView rawDocumentText)
{
    // The editor keeps each typed or pasted line break, whether it came as LF, CR LF or CR,
    // as a paragraph separator (a soft line break as a line separator).
    QString text;
    text.reserve(rawDocumentText.size() + rawDocumentText.size() / 32);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < rawDocumentText.size(); ++i) {
        const QChar c = rawDocumentText[i];
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            text.append(rawDocumentText.mid(runStart, i - runStart));
            text.append(u"\r\n");
            runStart = i + 1;
        }
    }
    text.append(rawDocumentText.mid(runStart));
    return text;
}

void ScanTypedText(Module1& module, QStringView boxText)
{
    BeginScan(module);
    if (boxText.isEmpty()) {
        return;
    }
    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype lineEnd = boxText.indexOf(u"\r\n", lineStart);
        if (lineEnd < 0) {
            ScanLine(module, boxText.mid(lineStart));
            break;
        }
        ScanLine(module, boxText.mid(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 2;
    }
    EndScan(module);
}
