// SPDX-License-Identifier: GPL-3.0-or-later
// `kelvory-csv LOG` prints byte for byte the CSV that the window writes beside LOG when it
// is opened through File, Open: the same encoding rule, the same frames, the same rows.

#include "LoadingTestKit.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QProcess>

#include <memory>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// What kelvory-csv prints for log; fails the test unless it exits with status 0.
QByteArray ExporterCsv(const QString& log, bool join)
{
    QProcess exporter;
    exporter.setProgram(QStringLiteral(KELVORY_CSV_PROGRAM));
    exporter.setArguments(join ? QStringList{u"--join"_qs, log} : QStringList{log});
    exporter.start();
    if (!exporter.waitForFinished(60000) || exporter.exitStatus() != QProcess::NormalExit ||
        exporter.exitCode() != 0) {
        qWarning("kelvory-csv: %s", exporter.readAllStandardError().constData());
        return QByteArray("kelvory-csv failed");
    }
    return exporter.readAllStandardOutput();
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
    QTest::addRow("Windows-1252, slashed zeros")
        << u"pass-cp1252-slashed-zero.log"_qs << false << 1;
    QTest::addRow("UTF-8, slashed zeros") << u"pass-utf8-slashed-zero.log"_qs << false << 1;
    QTest::addRow("UTF-16 little-endian") << u"pass-utf16le.log"_qs << false << 1;
    QTest::addRow("CR line ends") << u"pass-cr-only.log"_qs << false << 2;
    QTest::addRow("17 frames and noise") << u"pass-17-frames.log"_qs << false << 17;
    QTest::addRow("17 frames and noise, joined") << u"pass-17-frames.log"_qs << true << 24;
    QTest::addRow("split frames, Windows-1252") << u"pass-split-frames.log"_qs << false << 1;
    QTest::addRow("split frames, Windows-1252, joined") << u"pass-split-frames.log"_qs << true << 4;
}

void TestKelvoryCsvMatchesWindow::theSameLogGivesTheSameBytes()
{
    QFETCH(QString, fixture);
    QFETCH(bool, join);
    QFETCH(int, frames);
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
    QCOMPARE(form.module.FrameCount, frames);
    const QByteArray windowCsv = ContentOf(scratch.path() + u"/pass.csv"_qs);
    QCOMPARE(windowCsv.count("\r\n"), frames + 1);

    QCOMPARE(ExporterCsv(log, join), windowCsv);
}

QTEST_MAIN(TestKelvoryCsvMatchesWindow)
#include "tst_KelvoryCsvMatchesWindow.moc"
