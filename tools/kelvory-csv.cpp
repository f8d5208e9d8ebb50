// SPDX-License-Identifier: GPL-3.0-or-later
// kelvory-csv: prints the CSV table of every frame of a telemetry log, as the window
// program writes it beside the log; or of a log that is still being written.

#include "FollowLog.h"
#include "HeldRows.h"

#include "audio/DecodeRecording.h"
#include "decoding/ChannelTable.h"
#include "loading/LogReader.h"
#include "loading/LogStream.h"
#include "loading/RecordingStart.h"
#include "presentation/CsvFormat.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitStatus { Success = 0, Failure = 1, BadUsage = 2 };

constexpr char Usage[] =
    "Usage: kelvory-csv [--join] [--partial] [--] LOG\n"
    "       kelvory-csv [--join] [--partial] RECORDING\n"
    "       kelvory-csv [--join] [--partial] -\n"
    "       kelvory-csv [--join] [--partial] --follow LOG\n"
    "       kelvory-csv --help | --version\n"
    "Prints the CSV table (';'-separated, CR LF line ends, Windows-1252) of every\n"
    "AO-7 telemetry frame found in LOG, or in standard input when LOG is '-'.\n"
    "Standard input, a pipe or a FIFO is read as a stream: each row is printed as\n"
    "soon as its frame's line ends. A file is read whole: it is UTF-8 when all of it\n"
    "is valid UTF-8, else Windows-1252 (UTF-16 with a byte-order mark); a stream\n"
    "decides line by line.\n"
    "A file whose content begins as a recording does (WAV, RF64, FLAC, Ogg, AU, MP3)\n"
    "is decoded, and the table is that of the log kelvory-listen prints for it.\n"
    "Standard input and FIFOs are always read as text.\n"
    "\n"
    "  --follow   read LOG as a file, then wait for lines appended to it and print\n"
    "             their rows, read line by line as a stream, as 'tail -F' does, until\n"
    "             interrupted (SIGINT or SIGTERM); LOG must be a file\n"
    "  --join     also find frames in running text, as CW decoder programs write it:\n"
    "             frames one after another on a line, lines wrapped anywhere, noise\n"
    "             between frames; each \"HI HI\" followed by 24 groups of three digits\n"
    "             that begin with their row digits 1 to 6, e.g.\n"
    "               E HI HI 101 102 103 104 201 202 203 204 301 302 303 304 401 40\n"
    "               2 403 404 501 502 503 504 601 602 603 604 T HI HI 1\n"
    "             A row is printed as soon as the frame's last digit is read.\n"
    "  --partial  also count partial frames: frame lines in which digits not heard\n"
    "             are marked '?' (as Kelvory's beacon logs write them) or 'x', e.g.\n"
    "               HI HI 132 124 183 1?7 2x1 ...\n"
    "             A value is known when both digits of its field are; an unknown\n"
    "             value is an empty field. A line with no value known is no frame.\n"
    "             A RECORDING's log marks the digits its decoder did not hear: its\n"
    "             partial frames are printed only with --partial (the window counts\n"
    "             them when it opens a recording).\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is LOG even if it starts with '-'\n"
    "\n"
    "Exit status: 0 success; 1 the log cannot be read, the recording cannot be\n"
    "decoded, or the table cannot be written; 2 wrong usage.\n";

void complain(const QByteArray& message)
{
    std::fprintf(stderr, "kelvory-csv: %s\n", message.constData());
}

QByteArray reason(int error)
{
    return QByteArray(std::strerror(error));
}

// Writes text to standard output; 0 when written, else exit status 1 with the reason.
int printText(const char* text, const char* what)
{
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        complain(QByteArray("cannot write the ") + what + ": " + reason(errno));
        return Failure;
    }
    return Success;
}

// The CSV on standard output: the header, then a row for each frame as it is found. Keeps
// no frames: each frame's record becomes its row, written or held, and is then used for
// the next.
class CsvOutput {
public:
    explicit CsvOutput(Module1& target, bool flushEachPart)
        : module(target), eachPart(flushEachPart)
    {
        AppendCsvHeader(out, ChannelNames());
    }

    // Writes the frames found since the last call, after any held.
    bool takeFrames()
    {
        if (holding) {
            holding = false;
            if (!held.writeTo(stdout)) {
                failed = errno;
                return false;
            }
        }
        appendRows();
        if (eachPart || out.size() >= BufferBytes) {
            return write(eachPart);
        }
        return true;
    }

    // Keeps the rows of the frames found since the last call back until the next
    // takeFrames writes them, or dropHeld forgets them; the rows that stand are written
    // first. False when those cannot be written.
    bool holdFrames()
    {
        if (!holding) {
            holding = true;
            if (!write(false)) {
                return false;
            }
        }
        appendRows();
        // Should the file fail, the rows stay in memory.
        if (out.size() >= BufferBytes && held.keep(out)) {
            out.truncate(0);
        }
        return true;
    }

    void dropHeld()
    {
        if (holding) {
            holding = false;
            out.truncate(0);
            held.forget();
        }
    }

    bool write(bool flush)
    {
        if (!out.isEmpty() && std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) !=
                                  std::size_t(out.size())) {
            failed = errno;
            return false;
        }
        out.truncate(0);
        if (flush && std::fflush(stdout) != 0) {
            failed = errno;
            return false;
        }
        return true;
    }

    int writeError() const { return failed; }

private:
    void appendRows()
    {
        for (int j = 1; j <= module.FrameCount; ++j) {
            AppendCsvRow(out, module.Frames(j));
        }
        module.FrameCount = 0;
    }

    static constexpr qsizetype BufferBytes = qsizetype(1) << 20;

    Module1& module;
    bool eachPart;
    QByteArray out;
    bool holding = false; // out and held hold rows of frames held
    HeldRows held;
    int failed = 0;
};

int cannotWrite(const CsvOutput& csv)
{
    complain("cannot write the table: " + reason(csv.writeError()));
    return Failure;
}

// Reads a stream (standard input, a pipe, a FIFO, a device) to its end.
int readStream(int fd, const QByteArray& name, Module1& module, CsvOutput& csv)
{
    LogStream stream(module);
    if (!csv.write(true)) {
        return cannotWrite(csv);
    }
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(fd, bytes.data(), std::size_t(bytes.size()));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            complain("cannot read '" + name + "': " + reason(errno));
            return Failure;
        }
        if (read == 0) {
            stream.finish();
            return csv.takeFrames() ? Success : cannotWrite(csv);
        }
        stream.feed(QByteArrayView(bytes.constData(), read));
        if (!csv.takeFrames()) {
            return cannotWrite(csv);
        }
    }
}

// Whether the regular file open at fd begins as a recording; its offset stays where it was.
bool startsAsRecording(int fd)
{
    char start[RecordingSignatureBytes];
    const ssize_t read = ::pread(fd, start, sizeof start, 0);
    return read > 0 && BeginsLikeRecording(QByteArrayView(start, read));
}

// Decodes a recording into its beacon log and reads that log as a stream, exactly as
// `kelvory-listen RECORDING | kelvory-csv -` does. The header waits for the log's first
// bytes, so that a recording that cannot be decoded gives no table at all.
int readRecording(const QByteArray& name, Module1& module, CsvOutput& csv)
{
    LogStream stream(module);
    bool written = true;
    QString error;
    const bool decoded = DecodeRecording(
        QFile::decodeName(name),
        [&](QByteArrayView logBytes) {
            stream.feed(logBytes);
            written = written && csv.takeFrames();
        },
        [&written](double) { return written; }, error);
    if (!written) {
        return cannotWrite(csv);
    }
    if (!decoded) {
        // The reader's reasons name the file already; the decoder's own may not.
        const QByteArray why = error.toLocal8Bit();
        complain(why.contains(name) ? why : "cannot decode the recording '" + name + "': " + why);
        return Failure;
    }
    stream.finish();
    return csv.takeFrames() && csv.write(true) ? Success : cannotWrite(csv);
}

int readFile(int fd, const QByteArray& name, Module1& module, CsvOutput& csv)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        complain("cannot read '" + name + "': " + file.errorString().toLocal8Bit());
        return Failure;
    }
    QString error;
    FrameOutlet outlet;
    outlet.take = [&csv] {
        return csv.takeFrames();
    };
    outlet.hold = [&csv] {
        return csv.holdFrames();
    };
    outlet.dropHeld = [&csv] {
        csv.dropHeld();
    };
    if (!ScanLogInParts(module, file, outlet, error)) {
        if (error.isEmpty()) {
            return cannotWrite(csv);
        }
        complain("cannot read '" + name + "': " + error.toLocal8Bit());
        return Failure;
    }
    return csv.write(true) ? Success : cannotWrite(csv);
}

} // namespace

int main(int argc, char* argv[])
{
    QByteArray operand;
    int operands = 0;
    bool optionsEnded = false;
    bool join = false;
    bool partial = false;
    bool follow = false;
    for (int i = 1; i < argc; ++i) {
        // The bytes the user gave: a file name need not be valid in any encoding.
        const QByteArray argument(argv[i]);
        if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            operand = argument;
            ++operands;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return printText(Usage, "help");
        } else if (argument == "--version") {
            return printText("kelvory-csv " KELVORY_VERSION "\n", "version");
        } else if (argument == "--join") {
            join = true;
        } else if (argument == "--partial") {
            partial = true;
        } else if (argument == "--follow") {
            follow = true;
        } else {
            complain("unknown option '" + argument + "' (try --help)");
            return BadUsage;
        }
    }
    if (operands != 1) {
        complain(operands == 0 ? "no log given (try --help)" : "one log at a time (try --help)");
        return BadUsage;
    }
    if (follow && operand == "-") {
        complain("--follow needs a log file, not standard input (try --help)");
        return BadUsage;
    }

    if (follow) {
        // Only a file can be followed: a pipe, a FIFO, a device or a socket has no end to
        // wait at and cannot be read again when it is replaced. Told before opening, which
        // would wait for a FIFO's writer.
        struct stat named {};
        if (::stat(operand.constData(), &named) == 0 && !S_ISREG(named.st_mode) &&
            !S_ISDIR(named.st_mode)) {
            complain("--follow needs a log file: '" + operand +
                     "' is a pipe, a FIFO, a device or a socket (try --help)");
            return BadUsage;
        }
    }

    Module1 module;
    InitChannels(module);
    module.JoinSplitFrames = join;
    module.PartialFrames = partial;

    const bool standardInput = operand == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(operand.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        complain("cannot read '" + operand + "': " + reason(errno));
        return Failure;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        complain("cannot read '" + operand + "': " + reason(errno));
        return Failure;
    }
    if (S_ISDIR(status.st_mode)) {
        complain("cannot read '" + operand + "': it is a folder, not a file");
        return Failure;
    }
    // A log that can be read twice keeps the whole-file encoding rule, as in the window;
    // anything else (a pipe, a FIFO, a terminal, a process substitution) is a stream.
    const bool regular = S_ISREG(status.st_mode) && !standardInput;
    if (regular && startsAsRecording(fd)) {
        ::close(fd);
        if (follow) {
            complain("--follow needs a text log; '" + operand + "' is a recording (try --help)");
            return BadUsage;
        }
        CsvOutput csv(module, true);
        return readRecording(operand, module, csv);
    }
    CsvOutput csv(module, follow || !regular);
    if (follow) {
        LogStream stream(module);
        if (!csv.write(true)) {
            return cannotWrite(csv);
        }
        const int result = FollowLog(operand, fd, stream, [&csv] { return csv.takeFrames(); });
        if (result != Success && csv.writeError() != 0) {
            return cannotWrite(csv);
        }
        return result;
    }
    return regular ? readFile(fd, operand, module, csv) : readStream(fd, operand, module, csv);
}
