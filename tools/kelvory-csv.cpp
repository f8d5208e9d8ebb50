// SPDX-License-Identifier: GPL-3.0-or-later
// kelvory-csv: prints the CSV table of every frame of a telemetry log, as the window
// program writes it beside the log.

#include "decoding/ChannelTable.h"
#include "loading/LogReader.h"
#include "presentation/CsvFormat.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

enum ExitStatus { Success = 0, CannotRead = 1, BadUsage = 2 };

constexpr char Usage[] =
    "Usage: kelvory-csv LOG\n"
    "       kelvory-csv -\n"
    "Prints the CSV table (';'-separated, CR LF line ends, Windows-1252) of every\n"
    "AO-7 telemetry frame found in LOG, or in standard input when LOG is '-'.\n"
    "\n"
    "  --join     let a frame continue over the next lines\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

void complain(const QString& message)
{
    std::fprintf(stderr, "kelvory-csv: %s\n", message.toLocal8Bit().constData());
}

bool readLog(Module1& module, const QString& operand, QString& error)
{
    if (operand != u"-") {
        return ScanLogFile(module, operand, error);
    }
    // Standard input cannot be rewound, and a log that proves not to be UTF-8 is read twice.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        error = input.errorString();
        return false;
    }
    QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        error = input.errorString();
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ScanLog(module, buffer, error);
}

bool writeAll(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
           std::size_t(bytes.size());
}

bool writeCsv(const Module1& module)
{
    std::array<QString, ChannelCount> names;
    for (int k = 0; k < ChannelCount; ++k) {
        names[k] = module.Channels[k].Name;
    }
    constexpr qsizetype FlushBytes = qsizetype(1) << 20;
    QByteArray out;
    out.reserve(FlushBytes + 4096);
    AppendCsvHeader(out, names);
    for (int j = 1; j <= module.FrameCount; ++j) {
        AppendCsvRow(out, module.Frames(j));
        if (out.size() >= FlushBytes) {
            if (!writeAll(out)) {
                return false;
            }
            out.truncate(0);
        }
    }
    return writeAll(out) && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList operands;
    bool optionsEnded = false;
    bool join = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            operands.append(argument);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            std::fputs(Usage, stdout);
            return Success;
        } else if (argument == u"--join") {
            join = true;
        } else if (argument == u"--version") {
            std::puts("kelvory-csv " KELVORY_VERSION);
            return Success;
        } else {
            complain(QStringLiteral("unknown option '%1' (try --help)").arg(argument));
            return BadUsage;
        }
    }
    if (operands.size() != 1) {
        complain(operands.isEmpty() ? QStringLiteral("no log given (try --help)")
                                    : QStringLiteral("one log at a time (try --help)"));
        return BadUsage;
    }

    Module1 module;
    InitChannels(module);
    module.JoinSplitFrames = join;
    QString error;
    if (!readLog(module, operands.front(), error)) {
        complain(QStringLiteral("cannot read '%1': %2").arg(operands.front(), error));
        return CannotRead;
    }
    if (!writeCsv(module)) {
        complain(QStringLiteral("cannot write the table: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return CannotRead;
    }
    return Success;
}
