// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"
#include "windows/Notices.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

QString PastedBlock(int lines, int frames, const QString& lineEnd)
{
    QStringList block;
    for (int line = 1, frame = 1; line <= lines; ++line) {
        block << (line % 4 == 0 && frame <= frames ? FrameLine(VariedFields(frame++))
                                                   : u"noise line %1"_qs.arg(line));
    }
    return block.join(lineEnd);
}

// The text goes through the system clipboard into the box's own paste, so whatever the clipboard
// held before is replaced.
void Paste(Form1& form, const QString& text)
{
    QApplication::clipboard()->setText(text);
    form.Text3->paste();
}

} // namespace

class TestTypedTextLoading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void pastingABlockLoadsItsFrames_data();
    void pastingABlockLoadsItsFrames();
    void typingAFrameCompletesItAtItsLastCharacter();
    void clsEmptiesTheBoxAndLoadsNothing();
    void clsOnAnEmptyBoxRunsNoLoad();
    void charactersStayAsTyped();
    void showingAnotherFrameRewritesTheReportOnly();

private:
    std::unique_ptr<ScratchDirectory> scratch;
};

void TestTypedTextLoading::pastingABlockLoadsItsFrames_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addRow("CR LF") << u"\r\n"_qs;
    QTest::addRow("LF") << u"\n"_qs;
    QTest::addRow("CR") << u"\r"_qs;
}

void TestTypedTextLoading::pastingABlockLoadsItsFrames()
{
    QFETCH(QString, lineEnd);
    Form1 form;
    Paste(form, PastedBlock(40, 9, lineEnd));

    QCOMPARE(form.module.FrameCount, 9);
    QCOMPARE(form.Text2->text(), u"#1 / 9"_qs);
    // Whatever line end was pasted, the box is expected to hold the block joined by CR LF.
    const QString boxText = PastedBlock(40, 9, u"\r\n"_qs);
    QCOMPARE(form.InputBoxText(), boxText);
    // Nine frames give ten CSV lines, one more than the frames, as an empty box's CSV still holds
    // one line.
    QCOMPARE(ContentOf(u"temp.csv"_qs).count("\r\n"), 10);
    const QByteArray report = ContentOf(u"temp.info"_qs);
    // The report opens with the box's text, a CR LF, then a rule of 46 dashes.
    QVERIFY(report.startsWith(boxText.toLatin1() + "\r\n" + QByteArray(46, '-') + "\r\n"));
    QCOMPARE(form.module.ReportPath, u"temp.info"_qs);
    QCOMPARE(form.module.CsvPath, u"temp.csv"_qs);
}

void TestTypedTextLoading::typingAFrameCompletesItAtItsLastCharacter()
{
    Form1 form;
    const QString frame = FrameLine(VariedFields(1));
    form.Text3->setFocus();
    // Every character but the last leaves the line short of a frame, and the CSV keeps only its
    // single line.
    QTest::keyClicks(form.Text3, frame.chopped(1));
    QCOMPARE(form.module.FrameCount, 0);
    QCOMPARE(ContentOf(u"temp.csv"_qs).count("\r\n"), 1);
    QTest::keyClicks(form.Text3, frame.right(1));
    QCOMPARE(form.module.FrameCount, 1);
    QCOMPARE(ContentOf(u"temp.csv"_qs).count("\r\n"), 2);
    // Each edit reloads, so removing the last character takes the frame away again.
    QTest::keyClick(form.Text3, Qt::Key_Backspace);
    QCOMPARE(form.module.FrameCount, 0);

    // Enter breaks the line: the box then holds two lines joined by CR LF.
    QTest::keyClicks(form.Text3, frame.right(1));
    QTest::keyClick(form.Text3, Qt::Key_Return);
    QCOMPARE(form.module.FrameCount, 1);
    QCOMPARE(form.InputBoxText(), frame + u"\r\n"_qs);
}

void TestTypedTextLoading::clsEmptiesTheBoxAndLoadsNothing()
{
    Form1 form;
    Paste(form, PastedBlock(8, 2, u"\r\n"_qs));
    QCOMPARE(form.module.FrameCount, 2);

    // The click empties the box and reloads it: no frames, a one-line CSV and a report that starts
    // with the empty line before the rule.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QCOMPARE(form.InputBoxText(), QString());
    QCOMPARE(form.module.FrameCount, 0);
    QVERIFY(form.Text2->text().endsWith(u" / 0"_qs));
    QCOMPARE(ContentOf(u"temp.csv"_qs).count("\r\n"), 1);
    QVERIFY(ContentOf(u"temp.info"_qs).startsWith("\r\n---"));
}

void TestTypedTextLoading::clsOnAnEmptyBoxRunsNoLoad()
{
    Form1 form;
    // A report path set beforehand must survive the click, which shows that no load ran, and the
    // scratch directory must stay free of files.
    form.module.ReportPath = u"earlier.info"_qs;
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QCOMPARE(form.module.ReportPath, u"earlier.info"_qs);
    QVERIFY(!scratch->holdsFiles());
}

void TestTypedTextLoading::charactersStayAsTyped()
{
    Form1 form;
    // A no-break space and a tab keep the line from being a frame; a character outside
    // Windows-1252 is written as "?".
    const QString frame = FrameLine(VariedFields(1));
    // Three lines: a frame, the same frame with a no-break space after its sixth character, and a
    // line with a Cyrillic letter and a tab; only the first counts.
    Paste(form, frame + u"\r\n"_qs + frame.left(6) + u"\u00A0"_qs + frame.mid(6) +
                    u"\r\nCyrillic \u0416 and tab\t"_qs);
    QCOMPARE(form.module.FrameCount, 1);
    const QByteArray report = ContentOf(u"temp.info"_qs);
    // The no-break space reaches the report as the single byte 0xA0.
    QVERIFY(report.contains(frame.left(6).toLatin1() + "\xA0"));
    QVERIFY(report.contains("Cyrillic ? and tab\t\r\n"));
}

void TestTypedTextLoading::showingAnotherFrameRewritesTheReportOnly()
{
    Form1 form;
    Paste(form, PastedBlock(24, 6, u"\r\n"_qs));
    // Moving from frame 3 to frame 4 must leave the CSV byte for byte the same while the report
    // moves to frame 4.
    form.HScroll1->SetValue(3);
    const QByteArray csv = ContentOf(u"temp.csv"_qs);
    form.HScroll1->SetValue(4);
    QCOMPARE(ContentOf(u"temp.csv"_qs), csv);
    const QByteArray report = ContentOf(u"temp.info"_qs);
    const QString solarArray = form.Text1[0]->text();
    // The report's line pads the channel name to the colon and ends with the unit and CR LF.
    QVERIFY(report.contains("Solar Array Cur    : " + solarArray.toLatin1() + " mA\r\n"));
    QCOMPARE(form.Text6->text(), ShownFrameLine(VariedFields(4)));
}

QTEST_MAIN(TestTypedTextLoading)
#include "tst_TypedTextLoading.moc"
