// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

class TestLogFileDialog : public QObject {
    Q_OBJECT

private slots:
    void filtersShowTheirNamesAndMatchAnyCase();
};

namespace {

QStringList ListedFiles(QFileDialog& dialog)
{
    QStringList names;
    auto* list = dialog.findChild<QListView*>(u"listView"_qs);
    if (!list) {
        return names;
    }
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
        names << list->model()->index(row, 0, root).data().toString();
    }
    names.sort();
    return names;
}

} // namespace

void TestLogFileDialog::filtersShowTheirNamesAndMatchAnyCase()
{
    QTemporaryDir directory;
    for (const char* name : {"pass1.txt", "PASS2.TXT", "pass3", "pass4.log"}) {
        QFile(directory.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
    }
    QFileDialog dialog;
    ConfigureLogFileDialog(dialog);
    dialog.setDirectory(directory.path());
    dialog.show();

    auto* filterBox = dialog.findChild<QComboBox*>(u"fileTypeCombo"_qs);
    QVERIFY(filterBox);
    QCOMPARE(filterBox->count(), 2);
    QCOMPARE(filterBox->itemText(0).trimmed(), u"Log Files (Text Files (*.txt)"_qs);
    QCOMPARE(filterBox->itemText(1).trimmed(), u"All Files (*.*)"_qs);

    QTRY_COMPARE(ListedFiles(dialog), (QStringList{u"PASS2.TXT"_qs, u"pass1.txt"_qs}));
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    QTRY_COMPARE(ListedFiles(dialog),
                 (QStringList{u"PASS2.TXT"_qs, u"pass1.txt"_qs, u"pass3"_qs, u"pass4.log"_qs}));
}

QTEST_MAIN(TestLogFileDialog)
#include "tst_LogFileDialog.moc"
