// SPDX-License-Identifier: GPL-3.0-or-later
// kelvory-listen: hears the AO-7 beacon in a recording, or in a recording stream on standard
// input, and prints the beacon log: a comment line for each frame heard, and the frame
// line when every digit was heard with confidence.

#include "audio/AudioFileReader.h"
#include "audio/BeaconDecoder.h"
#include "audio/BeaconLog.h"
#include "audio/SampleRateRange.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitStatus { Success = 0, Failure = 1, BadUsage = 2 };

constexpr char Usage[] =
    "Usage: kelvory-listen [--] RECORDING\n"
    "       kelvory-listen [--rate N] -\n"
    "       kelvory-listen --help | --version\n"
    "Hears the CW telemetry beacon of AO-7 in RECORDING, or in a recording stream on\n"
    "standard input when RECORDING is '-', and prints the beacon log: a comment line\n"
    "for each frame heard (where it began, the tone, the speed and the SNR), then the\n"
    "frame line 'HI HI 1nn ... 6nn' when every digit was heard with confidence. A frame\n"
    "heard only in part gets its comment line alone, with '?' for the digits not heard.\n"
    "Each frame's lines are written as soon as the frame ends.\n"
    "\n"
    "RECORDING may be anything libsndfile reads: WAV, FLAC, Ogg Vorbis, Opus, MP3, AU,\n"
    "at a sample rate from 8000 to 768000 Hz, with any number of channels (mixed\n"
    "to one). A file that begins with a byte-order mark or holds only text is refused.\n"
    "From a pipe, libsndfile reads WAV and AU streams (as arecord and sox write them),\n"
    "but not FLAC; with --rate, standard input holds raw signed 16-bit mono samples:\n"
    "  arecord -f S16_LE -r 8000 -c 1 -t wav | kelvory-listen -\n"
    "  arecord -f S16_LE -r 8000 -c 1 -t raw | kelvory-listen --rate 8000 -\n"
    "\n"
    "  --rate N   standard input is raw signed 16-bit mono at N samples a second\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is RECORDING even if it starts with '-'\n"
    "\n"
    "SIGINT or SIGTERM ends it, writing the frame in progress as its comment line.\n"
    "Progress goes to standard error when that is a terminal.\n"
    "Exit status: 0 success (also when interrupted); 1 the recording cannot be read or is\n"
    "not a recording, or the log cannot be written; 2 wrong usage.\n";

// Set by RequestStop and read by the main loop before each block; atomic because the signal
// handler writes it while main reads it.
std::atomic<bool> stopRequested{false};
int endOfInput = -1; // /dev/null, put in standard input's place at a stop

// Installed for SIGINT and SIGTERM by CatchStopSignals; it only records the stop and, for standard
// input, swaps in the end of input, leaving the decoder to finish in main.
void RequestStop(int)
{
    stopRequested = true;
    // libsndfile reads a pipe again when a signal interrupts the read; from /dev/null the
    // read it retries meets the end at once (dup2 is safe in a signal handler).
    if (endOfInput >= 0) {
        dup2(endOfInput, STDIN_FILENO);
    }
}

void complain(const QByteArray& message)
{
    std::fprintf(stderr, "kelvory-listen: %s\n", message.constData());
}

// Without SA_RESTART, a read from a quiet pipe returns at the signal instead of waiting
// for more audio, so the program ends within a second.
void CatchStopSignals(bool standardInput)
{
    if (standardInput) {
        // Opened before the handlers are installed, so the handler never has to open a file
        // itself; when the open fails, endOfInput stays -1 and the handler skips dup2.
        endOfInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int writeErrno = 0; // why the first failed write failed: later calls may change errno

// Flushes on every call, so each frame's lines reach a pipe as soon as the frame ends; false on a
// short write or a failed flush.
bool writeOut(QByteArrayView bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stdout) ==
                             std::size_t(bytes.size()) &&
                         std::fflush(stdout) == 0;
    // Only the first failure is kept, because the errno of a later write or call may say something
    // else.
    if (!written && writeErrno == 0) {
        writeErrno = errno;
    }
    return written;
}

} // namespace

int main(int argc, char* argv[])
{
    QByteArray operand;
    int operands = 0;
    bool optionsEnded = false;
    int rawRate = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // '-' alone is standard input and counts as an operand; after "--" every argument is one,
        // so a second operand is caught below rather than taken as an option.
        if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            operand = argument;
            ++operands;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return writeOut(Usage) ? Success : Failure;
        } else if (argument == "--version") {
            return writeOut("kelvory-listen " KELVORY_VERSION "\n") ? Success : Failure;
        } else if (argument == "--rate" || argument.startsWith("--rate=")) {
            QByteArray value;
            if (argument == "--rate") {
                if (i + 1 >= argc) {
                    complain("--rate needs a sample rate (try --help)");
                    return BadUsage;
                }
                value = argv[++i];
            } else {
                // Skips the seven characters of "--rate=": "--rate=8000" gives "8000".
                value = argument.mid(7);
            }
            bool ok = false;
            // A value that is not a number leaves ok false; a number outside the decodable range
            // is refused by IsDecodableSampleRate with the bounds named.
            rawRate = value.toInt(&ok);
            if (!ok || !IsDecodableSampleRate(rawRate)) {
                complain("--rate needs a sample rate from " +
                         QByteArray::number(LowestSampleRateHz) + " to " +
                         QByteArray::number(HighestSampleRateHz) + ", not '" + value + "'");
                return BadUsage;
            }
        } else {
            complain("unknown option '" + argument + "' (try --help)");
            return BadUsage;
        }
    }
    if (operands != 1) {
        complain(operands == 0 ? "no recording given (try --help)"
                               : "one recording at a time (try --help)");
        return BadUsage;
    }
    const bool standardInput = operand == "-";
    // rawRate stays 0 unless --rate was given, so this tells whether it was.
    if (rawRate > 0 && !standardInput) {
        complain("--rate is for raw samples on standard input ('-') (try --help)");
        return BadUsage;
    }

    AudioFileReader reader;
    if (standardInput) {
        if (!(rawRate > 0 ? reader.openStandardInputRaw(rawRate) : reader.openStandardInput())) {
            complain(reader.errorString().toLocal8Bit());
            return Failure;
        }
    } else {
        // The stat comes first so that a folder gets its own message instead of whatever the
        // reader reports for it.
        struct stat status {};
        if (::stat(operand.constData(), &status) != 0) {
            complain("cannot read '" + operand + "': " + QByteArray(std::strerror(errno)));
            return Failure;
        }
        if (S_ISDIR(status.st_mode)) {
            complain("cannot read '" + operand + "': it is a folder, not a recording");
            return Failure;
        }
        if (!reader.open(QFile::decodeName(operand))) {
            complain(reader.errorString().toLocal8Bit());
            return Failure;
        }
    }
    // Until this point SIGINT and SIGTERM keep their default action and end the process at once.
    CatchStopSignals(standardInput);

    const QString sourceName =
        standardInput ? QStringLiteral("standard input") : QFile::decodeName(operand);
    bool written = writeOut(BeaconLogHeader(sourceName));
    BeaconDecoder decoder(reader.sampleRateHz());
    // writeOut runs before the && so a frame's lines are still attempted after an earlier failure;
    // written stays false once any write has failed, and the loop then stops.
    decoder.setFrameHandler([&written](const HeardFrame& frame) {
        written = writeOut(BeaconLogLines(frame)) && written;
    });
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    // A stream may report no total; the percentage is shown only when it is above zero.
    const double total = double(reader.totalFrames());
    double lastShown = -1;
    // Ends at a stop signal, a failed write, or an empty block at the end of input.
    while (!stopRequested && written) {
        const std::span<const float> block = reader.read(4096);
        if (block.empty()) {
            break;
        }
        decoder.push(block);
        // lastShown starts at -1, so the first line shows once 9 seconds of audio are pushed, then
        // every 10 seconds after that.
        if (showProgress && decoder.secondsPushed() - lastShown >= 10) {
            lastShown = decoder.secondsPushed();
            const BeaconDecoder::Status status = decoder.status();
            const long seconds = long(lastShown);
            if (total > 0) {
                // Seconds times the rate gives the samples pushed: 30 s at 8000 Hz of a
                // 480000-sample recording shows 50%; the "\r" makes each line overwrite the last.
                std::fprintf(stderr, "\r%3.0f%%",
                             100.0 * lastShown * reader.sampleRateHz() / total);
            }
            // Hours, minutes and seconds: 3725 s prints 1:02:05; the trailing spaces cover what a
            // longer earlier line left.
            std::fprintf(stderr, " %ld:%02ld:%02ld  tone %.0f Hz%s   ", seconds / 3600,
                         seconds / 60 % 60, seconds % 60, status.toneHz,
                         status.tracking ? ", in a frame" : "");
            std::fflush(stderr);
        }
    }
    // Ends the progress line so that later messages start on a line of their own.
    if (showProgress && lastShown >= 0) {
        std::fputs("\n", stderr);
    }
    // A signal during a read also makes it fail; that is the end asked for, not an error.
    if (reader.readError() && !stopRequested) {
        complain(reader.errorString().toLocal8Bit());
        // The decoder is finished before the failure is returned, as on the normal path.
        decoder.finish();
        return Failure;
    }
    // finish can still hand the frame in progress to the handler, so written is checked only after
    // it.
    decoder.finish();
    if (!written) {
        // Uses the errno of the first failed write, which was saved in writeErrno.
        complain("cannot write the log: " + QByteArray(std::strerror(writeErrno)));
        return Failure;
    }
    // An end asked for by a signal also exits with success, as the usage text says.
    return Success;
}
