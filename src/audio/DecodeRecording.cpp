// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/DecodeRecording.h"

bool DecodeRecording(const QString&, const std::function<void(QByteArrayView)>&,
                     const std::function<bool(double)>&, QString& error)
{
    error = QStringLiteral("not built yet");
    return false;
}
