// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/ProgressDevice.h"

#include <QCoreApplication>

ProgressDevice::ProgressDevice(QIODevice& sourceDevice, Report progressReport)
    : source(sourceDevice), report(std::move(progressReport)), totalBytes(sourceDevice.size())
{
    // Unbuffered: the reader asks for large chunks, which go straight into its buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool ProgressDevice::seek(qint64 position)
{
    // Taken before seeking: a seek from 1000 back to 0 adds 1000 to the total.
    const qint64 from = source.pos();
    if (!QIODevice::seek(position) || !source.seek(position)) {
        setErrorString(source.errorString());
        return false;
    }
    if (position < from) {
        totalBytes += from - position;
    }
    return true;
}

qint64 ProgressDevice::readData(char* data, qint64 maxSize)
{
    // Asked before each read; a false answer fails the read with "cancelled".
    if (!report(doneBytes, totalBytes)) {
        setErrorString(QCoreApplication::translate("ProgressDevice", "cancelled"));
        return -1;
    }
    const qint64 read = source.read(data, maxSize);
    if (read < 0) {
        setErrorString(source.errorString());
        return -1;
    }
    doneBytes += read;
    return read;
}
