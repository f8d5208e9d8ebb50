// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Stand-in until the decoder's own branch is merged.
QByteArray BeaconLogHeader(const QString& sourceName);
bool IsBeaconLogHeader(QByteArrayView firstLine);
