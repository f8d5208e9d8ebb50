// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// Decodes the recording at path into the beacon log: header, then each frame's lines as the
// frame ends. progress gets the fraction read (0–1) and returns false to cancel. Returns
// false when the recording cannot be read or decoded (reason in error), or when cancelled
// (error empty).
bool DecodeRecording(const QString& path,
                     const std::function<void(QByteArrayView logBytes)>& writeLog,
                     const std::function<bool(double fractionRead)>& progress, QString& error);
