// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/KelvoryFiles.h"

#include "decoding/ChannelTable.h"
#include "presentation/CsvFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// A report Kelvory wrote ends in short channel lines: its last 25 lines fit in far fewer
// bytes, and reading no more keeps the test quick on a large file of the user's.
constexpr qint64 ReportTailBytes = 64 * 1024;
constexpr int ReportTailLines = 1 + ChannelCount;

bool isKelvoryCsv(QFile& file)
{
    QByteArray header;
    AppendCsvHeader(header, ChannelNames());
    return file.read(header.size()) == header;
}

bool isKelvoryReport(QFile& file)
{
    const qint64 start = qMax<qint64>(0, file.size() - ReportTailBytes);
    if (!file.seek(start)) {
        return false;
    }
    QByteArray tail = file.readAll();
    if (tail.endsWith("\r\n")) {
        tail.chop(2); // the last line's own end
    }
    QList<QByteArrayView> lines;
    for (qsizetype from = 0;;) {
        const qsizetype end = tail.indexOf("\r\n", from);
        if (end < 0) {
            lines.append(QByteArrayView(tail).sliced(from));
            break;
        }
        lines.append(QByteArrayView(tail).sliced(from, end - from));
        from = end + 2;
    }
    // Read from the middle of the file, the first piece may be the end of a longer line.
    const qsizetype partial = start == 0 ? 0 : 1;
    if (lines.size() - partial < ReportTailLines) {
        return false;
    }
    const qsizetype first = lines.size() - ReportTailLines;
    if (lines[first] != QByteArray(46, '-')) {
        return false;
    }
    for (int k = 0; k < ChannelCount; ++k) {
        if (!lines[first + 1 + k].startsWith(ChannelNames()[k].toLatin1() + ": ")) {
            return false;
        }
    }
    return true;
}

} // namespace

QString OutputExtension(OutputKind kind)
{
    return kind == OutputKind::Csv ? u".csv"_qs : u".info"_qs;
}

bool MayBeReplacedIf(const QString& path, const std::function<bool(QFile& file)>& wroteIt)
{
    const QFileInfo info(path); // follows links
    if (!info.exists()) {
        return true;
    }
    if (!info.isFile() || info.isDir()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (file.size() == 0) {
        return true;
    }
    return wroteIt(file);
}

bool MayBeReplaced(const QString& path, OutputKind kind)
{
    return MayBeReplacedIf(path, kind == OutputKind::Csv ? isKelvoryCsv : isKelvoryReport);
}
