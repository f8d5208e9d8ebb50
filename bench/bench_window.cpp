// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's two heavy paths, as a user meets them:
//  1. File, Open of a large log: time to the finished view, chart and both files, and the
//     peak memory above the empty program;
//  2. one keystroke in an input box that holds about 1 MB of text.
// Usage (offscreen): bench_window LOG

#include "decoding/FrameScanner.h"
#include "windows/Form1.h"
#include "windows/LegacyScrollBar.h"

#include "LogMix.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// About 1 MB in 12,000 lines, 100 of them frames, as a long pasted pass.
QString OneMegabyteOfText()
{
    const QStringList noise = BenchNoiseLines();
    QStringList lines;
    for (int i = 0; i < 12000; ++i) {
        if (i % 120 == 60) {
            lines << BenchFrameLine(i, i % 240 == 60);
        } else {
            lines << noise[i % noise.size()] + u"    --    "_qs +
                         noise[(i / noise.size()) % noise.size()];
        }
    }
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_window LOG\n", stderr);
        return 2;
    }
    const QString log = QDir().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir scratch; // temp.info and temp.csv of the typed loads go here
    QDir::setCurrent(scratch.path());

    Form1 form;
    form.show();
    app.processEvents();
    const double emptyMegabytes = PeakMegabytes();

    form.CommonDialog1 = [log] {
        return log;
    };
    QElapsedTimer timer;
    timer.start();
    form.MenuFileOpen->trigger();
    app.processEvents(); // the repaint of the view and the chart
    const double openMilliseconds = double(timer.nsecsElapsed()) / 1e6;
    std::printf("open: %d frames in %.0f ms, peak memory %.1f MB above the empty program\n",
                form.module.FrameCount, openMilliseconds, PeakMegabytes() - emptyMegabytes);

    // Steps through the load: the CSV written last is on disk unchanged, so a step rewrites
    // the report alone; forgetting it first gives the cost of a step that rewrites both.
    for (const bool skipCsv : {false, true}) {
        std::vector<double> steps;
        for (int i = 0; i < 6; ++i) {
            if (!skipCsv) {
                form.LastCsv.Forget();
            }
            timer.restart();
            form.HScroll1->SetValue(2 + i % 2);
            app.processEvents();
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(steps.begin(), steps.end());
        std::printf("step, CSV %s: median %.1f ms\n",
                    skipCsv ? "unchanged on disk, not rewritten" : "rewritten",
                    steps[steps.size() / 2]);
    }

    const QString text = OneMegabyteOfText();
    form.Text3->setPlainText(text);
    form.Text3->moveCursor(QTextCursor::End);
    app.processEvents();
    std::vector<double> keystrokes;
    for (int i = 0; i < 40; ++i) {
        timer.restart();
        QTest::keyClick(form.Text3, i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace);
        app.processEvents();
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    std::printf("keystroke: %lld characters, %d frames: median %.1f ms, slowest %.1f ms\n",
                static_cast<long long>(text.size()), form.module.FrameCount,
                keystrokes[keystrokes.size() / 2], keystrokes.back());
    return 0;
}
