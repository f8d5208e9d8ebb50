// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "windows/LegacyScrollBar.h"

#include <QAction>
#include <QPlainTextEdit>

#include <memory>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

// The groups of a frame as the beacon sends them, each led by its row digit.
QStringList BeaconGroups(const RawFields& raw)
{
    QStringList groups;
    for (int k = 0; k < ChannelCount; ++k) {
        groups << QString::number(k / 4 + 1) +
                      QStringLiteral("%1").arg(raw[k], 2, 10, QLatin1Char('0'));
    }
    return groups;
}

// One frame on its line, then one copied by hand in six rows of four groups.
QString SplitCopy()
{
    const QString whole = FrameLine(VariedFields(1));
    const QStringList groups = QStringList{u"HI"_qs, u"HI"_qs} + BeaconGroups(VariedFields(2));
    QStringList lines{u"pass of AO-7"_qs, whole};
    lines << groups.mid(0, 2).join(u' '); // "HI HI"
    for (int row = 0; row < 6; ++row) {
        lines << groups.mid(2 + 4 * row, 4).join(u' ');
    }
    lines << u"73"_qs;
    return lines.join(u"\r\n");
}

} // namespace

class TestJoinSplitFramesItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void tickingReloadsTheCurrentInput_data();
    void tickingReloadsTheCurrentInput();
    void withoutAnInputNothingLoads();

private:
    std::unique_ptr<ScratchDirectory> scratch;
};

void TestJoinSplitFramesItem::tickingReloadsTheCurrentInput_data()
{
    QTest::addColumn<QString>("logName"); // empty: typed into the input box
    QTest::addColumn<QString>("csvName");
    QTest::addRow("the log of File, Open") << u"pass.txt"_qs << u"pass.csv"_qs;
    // Named as the input box's files are, and chosen by a relative name: still a log.
    QTest::addRow("a log named temp.txt") << u"temp.txt"_qs << u"temp.csv"_qs;
    QTest::addRow("the input box") << QString() << u"temp.csv"_qs;
}

void TestJoinSplitFramesItem::tickingReloadsTheCurrentInput()
{
    QFETCH(QString, logName);
    QFETCH(QString, csvName);
    Form1 form;
    if (!logName.isEmpty()) {
        WriteFile(scratch->path() + u'/' + logName, SplitCopy().toLatin1());
        Open(form, logName);
    } else {
        form.Text3->setPlainText(SplitCopy());
    }
    const QString csv = scratch->path() + u'/' + csvName;
    QCOMPARE(form.module.FrameCount, 1);

    form.MenuFileJoin->trigger();
    QCOMPARE(form.module.FrameCount, 2);
    QCOMPARE(form.Text2->text(), u"#1 / 2"_qs);
    QCOMPARE(ContentOf(csv).count("\r\n"), 3);
    form.HScroll1->SetValue(2);
    QCOMPARE(form.Text6->text(), u"HIHI "_qs + BeaconGroups(VariedFields(2)).join(u' '));

    form.MenuFileJoin->trigger();
    QCOMPARE(form.module.FrameCount, 1);
    QCOMPARE(form.Text2->text(), u"#1 / 1"_qs);
    QCOMPARE(ContentOf(csv).count("\r\n"), 2);
}

void TestJoinSplitFramesItem::withoutAnInputNothingLoads()
{
    Form1 form;
    form.MenuFileJoin->trigger();
    QVERIFY(form.module.JoinSplitFrames);
    QVERIFY(!form.HScroll1->isEnabled());
    QVERIFY(!scratch->holdsFiles());

    // The next load joins.
    form.Text3->setPlainText(SplitCopy());
    QCOMPARE(form.module.FrameCount, 2);
}

QTEST_MAIN(TestJoinSplitFramesItem)
#include "tst_JoinSplitFramesItem.moc"
