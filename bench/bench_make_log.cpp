// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a large telemetry log for the benchmarks: noise and near-frames with evenly
// spaced frames, half of them in lower case with slashed zeros, as UTF-8 with CR LF.
// With --short-lines, the lines between frames are single short ones (BenchShortLines),
// where the cost of each line counts most.
// Usage: bench_make_log [--short-lines] PATH [MEGABYTES [FRAMES]]

#include "LogMix.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    const bool shortLines = argc > 1 && QByteArray(argv[1]) == "--short-lines";
    if (shortLines) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fputs("usage: bench_make_log [--short-lines] PATH [MEGABYTES [FRAMES]]\n", stderr);
        return 2;
    }
    const qint64 targetBytes = (argc > 2 ? QByteArray(argv[2]).toLongLong() : 100) * 1000 * 1000;
    const int frames = argc > 3 ? QByteArray(argv[3]).toInt() : 10000;

    QByteArrayList noiseBytes;
    qint64 noiseLength = 0;
    if (shortLines) {
        for (const QString& line : BenchShortLines()) {
            noiseBytes << line.toUtf8() + "\r\n";
            noiseLength += noiseBytes.back().size();
        }
    } else {
        // Pairs of noise texts on one line: a recorded pass averages some 80 characters a
        // line.
        const QStringList noise = BenchNoiseLines();
        for (int a = 0; a < noise.size(); ++a) {
            for (int b = 0; b < noise.size(); ++b) {
                noiseBytes << (noise[a] + u"   "_qs + noise[b]).toUtf8() + "\r\n";
                noiseLength += noiseBytes.back().size();
            }
        }
    }
    QByteArray frameBytes = BenchFrameLine(1, true).toUtf8() + "\r\n";
    const double averageNoise = double(noiseLength) / double(noiseBytes.size());
    // Noise lines between frames so that the frames spread over the whole log.
    const qint64 noisePerFrame =
        qint64((double(targetBytes) - double(frames) * frameBytes.size()) / averageNoise / frames);

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "bench_make_log: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    QByteArray block;
    qint64 lines = 0;
    for (int frame = 0; frame < frames; ++frame) {
        for (qint64 i = 0; i < noisePerFrame; ++i, ++lines) {
            block += noiseBytes[int((frame + i) % noiseBytes.size())];
        }
        block += BenchFrameLine(frame, frame % 2 == 0).toUtf8() + "\r\n";
        ++lines;
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    std::printf("%s: %lld bytes, %lld lines (%.0f bytes on average), %d frames\n", argv[1],
                file.size(), lines, double(file.size()) / double(std::max<qint64>(lines, 1)),
                frames);
    return 0;
}
