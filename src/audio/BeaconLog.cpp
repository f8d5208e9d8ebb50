// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BeaconLog.h"

QByteArray BeaconLogHeader(const QString& sourceName)
{
    return "# Kelvory " KELVORY_VERSION " beacon log of " + sourceName.toUtf8() + '\n';
}

bool IsBeaconLogHeader(QByteArrayView firstLine)
{
    return firstLine.startsWith("# Kelvory ") && firstLine.contains(" beacon log of ");
}
