// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/AtomicSave.h"

#include <QCoreApplication>
#include <QSaveFile>

bool SaveAtomically(const QString& path, QByteArrayView bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // On a full disk one large write can come back short without an error, and commit()
    // would then put the truncated file in place of the good one: any shortfall cancels.
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written != bytes.size() || file.error() != QFileDevice::NoError) {
        error = file.error() != QFileDevice::NoError
                    ? file.errorString()
                    : QCoreApplication::translate("AtomicSave", "the disk took only part of it");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
