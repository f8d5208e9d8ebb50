// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/AtomicSave.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {

bool fail(QSaveFile& file, QString& error, const QString& reason)
{
    error = reason;
    file.cancelWriting();
    return false;
}

QString reasonOf(const QSaveFile& file)
{
    return file.error() != QFileDevice::NoError
               ? file.errorString()
               : QCoreApplication::translate("AtomicSave", "the disk took only part of it");
}

} // namespace

bool SaveAtomically(const QString& path, QByteArrayView bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // Each step is checked on its own, since a full disk shows at different steps:
    // - a large write goes straight to the disk and can come back short with no error set;
    // - a small one sits in QFile's buffer (16 KB) and fails only when flushed, and
    //   Qt 6.4's commit() flushes without looking at the result: it would put the short
    //   file in place of the good one;
    // - commit() itself fails when the finished file cannot take the old one's place.
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written != bytes.size() || file.error() != QFileDevice::NoError) {
        return fail(file, error, reasonOf(file));
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        return fail(file, error, reasonOf(file));
    }
    if (!file.commit()) {
        error = reasonOf(file);
        return false;
    }
    return true;
}
