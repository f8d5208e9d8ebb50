// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

// What the report shows of each channel, read from the window.
struct ReportChannelLine {
    QString Name;      // the 19-character channel name
    QString ValueText; // the value as shown
    QString Unit;
};

// The report, in Windows-1252 with CR LF line ends: the input box's text, a line of 46
// hyphens, then "name: value unit" for each channel.
QByteArray ReportBytes(QStringView inputBoxText,
                       const std::array<ReportChannelLine, ChannelCount>& lines);
