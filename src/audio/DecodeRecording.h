// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// Stand-in until the decoder's own branch is merged.
bool DecodeRecording(const QString& path,
                     const std::function<void(QByteArrayView logBytes)>& writeLog,
                     const std::function<bool(double fractionRead)>& progress, QString& error);
