// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QByteArray>
#include <QString>

#include <array>

// The CSV, in Windows-1252 with CR LF line ends and ";" after every field: the 24 channel
// names, then each frame's 24 values with two decimals, a value not heard as an empty field.
void AppendCsvHeader(QByteArray& out, const std::array<QString, ChannelCount>& names);
void AppendCsvRow(QByteArray& out, const FrameRecord& frame);

// Header and frames 1 to frameCount.
QByteArray CsvBytes(const std::array<QString, ChannelCount>& names, const FrameTable& frames,
                    int frameCount);
