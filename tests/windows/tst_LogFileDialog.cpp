// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "windows/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestLogFileDialog : public QObject {
    Q_OBJECT

private slots:
    void filtersShowTheirNamesAndMatchAnyCase();
    void startsInTheFolderOfTheLastLog_data();
    void startsInTheFolderOfTheLastLog();
};

namespace {

// Returns the names the dialog's own list view shows for the current folder, sorted, or an empty
// list when no child named "listView" exists. QStringList::sort is case-sensitive, so upper-case
// names come first: "PASS2.TXT" sorts before "pass1.txt".
QStringList ListedFiles(QFileDialog& dialog)
{
    QStringList names;
    auto* list = dialog.findChild<QListView*>(u"listView"_qs);
    if (!list) {
        return names;
    }
    const QModelIndex root = list->rootIndex();
    // Rows are read under the list's root index, which is the folder shown, not the whole
    // file-system model.
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
        names << list->model()->index(row, 0, root).data().toString();
    }
    names.sort();
    return names;
}

// The folder the File, Open dialog shows when it opens; the dialog is then cancelled.
QString FolderFileOpenShows(Form1& form)
{
    QString shown = QStringLiteral("no dialog");
    // The zero-time timer fires inside the event loop of the modal dialog that trigger() runs, so
    // shown is set and the dialog rejected before trigger() returns; if no modal file dialog is
    // active then, "no dialog" is returned and the folder comparison fails.
    QTimer::singleShot(0, &form, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    form.MenuFileOpen->trigger();
    return shown;
}

// Resolves symbolic links so temporary folders reached through them compare equal; a path that
// does not exist gives an empty string.
QString Canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

void TestLogFileDialog::filtersShowTheirNamesAndMatchAnyCase()
{
    QTemporaryDir directory;
    // Ten empty files: two text logs in either case, pass3 with no extension, pass4.log, five
    // recordings with mixed-case extensions, and pass10.au, which matches none of the recording
    // patterns.
    for (const char* name : {"pass1.txt", "PASS2.TXT", "pass3", "pass4.log", "pass5.wav",
                             "PASS6.FLAC", "pass7.ogg", "pass8.opus", "pass9.Mp3", "pass10.au"}) {
        QFile(directory.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    }
    QFileDialog dialog;
    ConfigureLogFileDialog(dialog);
    dialog.setDirectory(directory.path());
    dialog.show();

    auto* filterBox = dialog.findChild<QComboBox*>(u"fileTypeCombo"_qs);
    QVERIFY(filterBox);
    // The filter box lists exactly three filters in this order; indexes 1 and 2 are chosen below
    // through nameFilters().
    QCOMPARE(filterBox->count(), 3);
    QCOMPARE(filterBox->itemText(0).trimmed(), u"Log Files (Text Files (*.txt)"_qs);
    QCOMPARE(filterBox->itemText(1).trimmed(), u"All Files (*.*)"_qs);
    QCOMPARE(filterBox->itemText(2).trimmed(), u"Recordings (*.wav *.flac *.ogg *.opus *.mp3)"_qs);

    // QTRY_COMPARE retries because the file-system model fills the list asynchronously.
    QTRY_COMPARE(ListedFiles(dialog), (QStringList{u"PASS2.TXT"_qs, u"pass1.txt"_qs}));
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    // The all-files filter must list all ten, including pass3, which has no dot.
    QTRY_COMPARE(ListedFiles(dialog).size(), 10);
    dialog.selectNameFilter(dialog.nameFilters().at(2));
    // Upper-case FLAC and mixed-case Mp3 match the lower-case patterns, while pass10.au is left
    // out.
    QTRY_COMPARE(ListedFiles(dialog),
                 (QStringList{u"PASS6.FLAC"_qs, u"pass5.wav"_qs, u"pass7.ogg"_qs, u"pass8.opus"_qs,
                              u"pass9.Mp3"_qs}));
}

void TestLogFileDialog::startsInTheFolderOfTheLastLog_data()
{
    QTest::addColumn<QStringList>("steps");
    // folder names the folder the dialog should open in, mapped to a path below.
    QTest::addColumn<QString>("folder"); // "start", "A" or "B"

    QTest::addRow("before any load") << QStringList{} << "start";
    QTest::addRow("after a log") << QStringList{u"load A"_qs} << "A";
    QTest::addRow("after two logs") << QStringList{u"load A"_qs, u"load B"_qs} << "B";
    QTest::addRow("after typed text") << QStringList{u"load A"_qs, u"type"_qs} << "A";
    QTest::addRow("after a cancelled open") << QStringList{u"load A"_qs, u"cancel"_qs} << "A";
    // Once the last log's folder is removed, the expected folder is the starting one again.
    QTest::addRow("when the log's folder is gone")
        << QStringList{u"load A"_qs, u"remove A"_qs} << "start";
}

void TestLogFileDialog::startsInTheFolderOfTheLastLog()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, folder);

    WindowTestKit::PrepareApplication();
    WindowTestKit::ScratchDirectory start;
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    const QString fixture = QStringLiteral(KELVORY_FIXTURES "/pass-17-frames.log");
    // The same fixture under two names in two folders, so loading A or B differs only in its
    // folder.
    QVERIFY(QFile::copy(fixture, folderA.filePath(u"pass1.txt"_qs)));
    QVERIFY(QFile::copy(fixture, folderB.filePath(u"pass2.txt"_qs)));

    Form1 form;
    for (const QString& step : steps) {
        if (step == u"load A") {
            WindowTestKit::Open(form, folderA.filePath(u"pass1.txt"_qs));
        } else if (step == u"load B") {
            WindowTestKit::Open(form, folderB.filePath(u"pass2.txt"_qs));
        } else if (step == u"type") {
            form.Text3->setPlainText(u"HI HI 101"_qs);
        } else if (step == u"cancel") {
            // An empty path stands for a cancelled File, Open, as in the row "after a cancelled
            // open".
            WindowTestKit::Open(form, QString());
        } else if (step == u"remove A") {
            QVERIFY(folderA.remove());
        }
    }

    // Maps the row's folder value to a path; any value other than "A" or "B" means the start
    // folder.
    const QString expected = folder == u"A"   ? folderA.path()
                             : folder == u"B" ? folderB.path()
                                              : start.path();
    QCOMPARE(Canonical(FolderFileOpenShows(form)), Canonical(expected));
    // Loading logs and opening the dialog must leave the working directory at the start folder.
    QCOMPARE(Canonical(QDir::currentPath()), Canonical(start.path()));
}

QTEST_MAIN(TestLogFileDialog)
#include "tst_LogFileDialog.moc"
