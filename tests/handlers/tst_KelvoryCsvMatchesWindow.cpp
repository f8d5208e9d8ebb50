// SPDX-License-Identifier: GPL-3.0-or-later
// `kelvory-csv LOG` prints byte for byte the CSV that the window writes beside LOG when it
// is opened through File, Open: the same encoding rule, the same frames, the same rows.

#include "LoadingTestKit.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>

#include <memory>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// What kelvory-csv prints for log; fails the test unless it exits with status 0. A follower
// is stopped with SIGTERM once it has printed rows frames, or after a few seconds.
QByteArray ExporterCsv(const QString& log, bool join, bool partial, bool follow, int rows)
{
    QProcess exporter;
    exporter.setProgram(QStringLiteral(KELVORY_CSV_PROGRAM));
    QStringList arguments{log};
    if (follow) {
        arguments.prepend(u"--follow"_qs);
    }
    if (partial) {
        arguments.prepend(u"--partial"_qs);
    }
    if (join) {
        arguments.prepend(u"--join"_qs);
    }
    exporter.setArguments(arguments);
    exporter.start();
    QByteArray printed;
    if (follow) {
        QElapsedTimer waited;
        waited.start();
        while (printed.count("\r\n") < rows + 1 && waited.elapsed() < 5000) {
            exporter.waitForReadyRead(100);
            printed += exporter.readAllStandardOutput();
        }
        exporter.terminate();
    }
    if (!exporter.waitForFinished(60000) || exporter.exitStatus() != QProcess::NormalExit ||
        exporter.exitCode() != 0) {
        qWarning("kelvory-csv: %s", exporter.readAllStandardError().constData());
        return QByteArray("kelvory-csv failed");
    }
    return printed + exporter.readAllStandardOutput();
}

} // namespace

class TestKelvoryCsvMatchesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void theSameLogGivesTheSameBytes_data();
    void theSameLogGivesTheSameBytes();
};

void TestKelvoryCsvMatchesWindow::theSameLogGivesTheSameBytes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("join");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("follow");
    QTest::addRow("Windows-1252, slashed zeros")
        << u"pass-cp1252-slashed-zero.log"_qs << false << 1 << false;
    QTest::addRow("UTF-8, slashed zeros")
        << u"pass-utf8-slashed-zero.log"_qs << false << 1 << false;
    QTest::addRow("UTF-16 little-endian") << u"pass-utf16le.log"_qs << false << 1 << false;
    QTest::addRow("CR line ends") << u"pass-cr-only.log"_qs << false << 2 << false;
    QTest::addRow("17 frames and noise") << u"pass-17-frames.log"_qs << false << 17 << false;
    QTest::addRow("17 frames and noise, joined") << u"pass-17-frames.log"_qs << true << 17 << false;
    QTest::addRow("split frames, Windows-1252")
        << u"pass-split-frames.log"_qs << false << 1 << false;
    // The window and the file operand read the whole log as Windows-1252, since one line
    // is not UTF-8; --follow reads what is there when it starts by the same rule.
    QTest::addRow("one UTF-8 line, one Windows-1252 line")
        << u"pass-mixed-encodings.log"_qs << false << 1 << false;
    QTest::addRow("one UTF-8 line, one Windows-1252 line, followed")
        << u"pass-mixed-encodings.log"_qs << false << 1 << true;
    QTest::addRow("17 frames and noise, followed")
        << u"pass-17-frames.log"_qs << false << 17 << true;
    QTest::addRow("split frames, Windows-1252, joined")
        << u"pass-split-frames.log"_qs << true << 6 << false;
    // Values not heard are empty fields in both.
    QTest::addRow("partial frames") << u"pass-partial-frames.log"_qs << false << 5 << false;
    QTest::addRow("partial frames, followed")
        << u"pass-partial-frames.log"_qs << false << 5 << true;
    QTest::addRow("partial frames, joined") << u"pass-partial-frames.log"_qs << true << 5 << false;
}

void TestKelvoryCsvMatchesWindow::theSameLogGivesTheSameBytes()
{
    QFETCH(QString, fixture);
    QFETCH(bool, join);
    QFETCH(int, frames);
    QFETCH(bool, follow);
    ScratchDirectory scratch;
    const QString log = scratch.path() + u"/pass.txt"_qs;
    QVERIFY(QFile::copy(QStringLiteral(KELVORY_FIXTURES "/") + fixture, log));

    Form1 form;
    Open(form, log);
    if (join) {
        // Ticking the item loads the log again, with split frames joined.
        form.MenuFileJoin->trigger();
        QVERIFY(form.MenuFileJoin->isChecked());
    }
    const bool partial = fixture.contains(u"partial");
    if (partial) {
        form.MenuFilePartial->trigger();
        QVERIFY(form.MenuFilePartial->isChecked());
    }
    QCOMPARE(form.module.FrameCount, frames);
    const QByteArray windowCsv = ContentOf(scratch.path() + u"/pass.csv"_qs);
    QCOMPARE(windowCsv.count("\r\n"), frames + 1);

    QCOMPARE(ExporterCsv(log, join, partial, follow, frames), windowCsv);
}

QTEST_MAIN(TestKelvoryCsvMatchesWindow)
#include "tst_KelvoryCsvMatchesWindow.moc"
