// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/OutputFiles.h"

#include "presentation/AtomicSave.h"
#include "presentation/CsvFormat.h"
#include "presentation/ReportFormat.h"
#include "presentation/SiblingPath.h"
#include "windows/Form1.h"
#include "windows/Notices.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("OutputFiles", text);
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Saves bytes at the place meant for them, unless that is a log the user loaded; tells the
// user once where the file went instead, or why it could not be written.
void saveOutput(Form1& form, const QString& kind, const QString& intendedPath, const QString& ext,
                const QByteArray& bytes)
{
    Notices& notices = *form.OutputNotices;
    const QString path = OutputPathSparingLogs(intendedPath, form.module.LoadedLogs, ext);
    if (path != intendedPath) {
        notices.Raise(kind + u" elsewhere"_qs,
                      tr("Writing the %1 to %2 would replace the log itself, so it goes to %3.")
                          .arg(kind, shownPath(intendedPath), shownPath(path)));
    } else {
        notices.Settle(kind + u" elsewhere"_qs);
    }

    QString error;
    if (SaveAtomically(path, bytes, error)) {
        notices.Settle(kind + u" failed"_qs);
        return;
    }
    notices.Raise(kind + u" failed"_qs,
                  tr("The %1 could not be written to %2: %3. The earlier file, if any, is "
                     "unchanged; the next frame shown tries again.")
                      .arg(kind, shownPath(path), error));
}

} // namespace

void WriteReport(Form1& form)
{
    std::array<ReportChannelLine, ChannelCount> lines;
    for (int k = 0; k < ChannelCount; ++k) {
        lines[k] = {form.Label1[k]->text(), form.Text1[k]->text(), form.Label2[k]->text()};
    }
    saveOutput(form, tr("report"), form.module.ReportPath, u".info"_qs,
               ReportBytes(form.InputBoxText(), lines));
}

void WriteCsv(Form1& form)
{
    Module1& module = form.module;
    // After a cancelled File, Open there is no input name: the CSV then stays beside the
    // report of the frames on screen.
    const QString& nameSource = module.InputPath.isEmpty() ? module.ReportPath : module.InputPath;
    module.CsvPath = SiblingPath(nameSource, u".csv"_qs);

    std::array<QString, ChannelCount> names;
    for (int k = 0; k < ChannelCount; ++k) {
        names[k] = form.Label1[k]->text();
    }
    saveOutput(form, tr("CSV table"), module.CsvPath, u".csv"_qs,
               CsvBytes(names, module.Frames, module.FrameCount));
}
