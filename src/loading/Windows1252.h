// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of the logs and of the files the program writes. Decoding
// maps the five undefined bytes to the control characters of the same value, as Windows
// does. Encoding writes "?" for a character the code page cannot hold.
void AppendDecodedWindows1252(QString& out, QByteArrayView bytes);
void AppendWindows1252(QByteArray& out, QStringView text);
