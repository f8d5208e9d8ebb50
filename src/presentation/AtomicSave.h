// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces the file at path with bytes in one step: a failed or interrupted write leaves
// the earlier file whole. Returns false with the reason in error.
bool SaveAtomically(const QString& path, QByteArrayView bytes, QString& error);
