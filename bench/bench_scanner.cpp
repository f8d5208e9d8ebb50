// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the frame scanner over a realistic mix of log lines, and the allocations
// that noise lines cause (there should be none).

#include "LogMix.h"
#include "MallocCounter.h"

#include "decoding/ChannelTable.h"
#include "decoding/FrameScanner.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// About one line in a hundred and twenty is a frame, as in a long recorded pass.
std::vector<QString> MixedLines()
{
    const QStringList noise = BenchNoiseLines();
    std::vector<QString> lines;
    for (int i = 0; i < 12000; ++i) {
        if (i % 120 == 0) {
            lines.push_back(BenchFrameLine(i, (i / 120) % 2 == 0));
        } else {
            lines.push_back(noise[i % noise.size()]);
        }
    }
    return lines;
}

qint64 CharactersIn(const std::vector<QString>& lines)
{
    qint64 characters = 0;
    for (const QString& line : lines) {
        characters += line.size() + 2; // and its line end
    }
    return characters;
}

void ScanMixedLog(benchmark::State& state)
{
    const std::vector<QString> lines = MixedLines();
    Module1 module;
    InitChannels(module);
    for (auto _ : state) {
        module.FrameCount = 0;
        for (const QString& line : lines) {
            ScanLine(module, line);
        }
        benchmark::DoNotOptimize(module.FrameCount);
    }
    state.SetBytesProcessed(state.iterations() * CharactersIn(lines));
}
BENCHMARK(ScanMixedLog);

void ScanNoiseOnly(benchmark::State& state)
{
    const QStringList noise = BenchNoiseLines();
    const std::vector<QString> lines(noise.begin(), noise.end());
    Module1 module;
    for (const QString& line : lines) {
        ScanLine(module, line); // warm: the line buffer reaches its working size
    }
    const long before = MallocCalls();
    qint64 scanned = 0;
    for (auto _ : state) {
        for (const QString& line : lines) {
            ScanLine(module, line);
        }
        scanned += qint64(lines.size());
    }
    state.counters["allocations_per_line"] =
        benchmark::Counter(double(MallocCalls() - before) / double(scanned));
    state.SetBytesProcessed(state.iterations() * CharactersIn(lines));
}
BENCHMARK(ScanNoiseOnly);

} // namespace

BENCHMARK_MAIN();
