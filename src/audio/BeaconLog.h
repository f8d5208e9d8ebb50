// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/HeardFrame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Stand-in until the decoder's branch is merged.
inline QByteArray BeaconLogHeader(const QString& sourceName)
{
    return "# Kelvory 0.9 beacon log of " + sourceName.toUtf8() + '\n';
}
inline bool IsBeaconLogHeader(QByteArrayView firstLine)
{
    return firstLine.startsWith("# Kelvory ");
}
inline QByteArray BeaconLogLines(const HeardFrame&, const QDateTime& = {})
{
    return "# frame\n";
}
