// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/OutputFiles.h"

#include "decoding/ChannelTable.h"
#include "presentation/AtomicSave.h"
#include "presentation/CsvFormat.h"
#include "presentation/OutputPlace.h"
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

} // namespace

void TellOutputPlace(Notices& notices, const QString& kind, const QString& intendedPath,
                     const OutputPlace& place, const QString& ext)
{
    const QString subject = kind + u" elsewhere"_qs;
    if (place.Obstacle == OutputObstacle::None) {
        notices.Settle(subject);
    } else if (place.Path.isEmpty()) {
        notices.Raise(subject,
                      tr("The %1 was not written: %2, and the names made from it by appending "
                         "%3 up to %4 times, are logs or files that Kelvory did not write.")
                          .arg(kind, shownPath(intendedPath), ext)
                          .arg(MaxAppendedExtensions));
    } else if (place.Obstacle == OutputObstacle::Log) {
        notices.Raise(subject,
                      tr("Writing the %1 to %2 would replace the log itself, so it goes to %3.")
                          .arg(kind, shownPath(intendedPath), shownPath(place.Path)));
    } else {
        notices.Raise(subject, tr("%2 is not a file that Kelvory wrote, so it is kept and the %1 "
                                  "goes to %3.")
                                   .arg(kind, shownPath(intendedPath), shownPath(place.Path)));
    }
}

namespace {

// Saves the bytes that makeBytes gives where they may go without replacing a log or a file
// of the user's; tells the user once where the file went instead, or why it could not be
// written. Returns the path written, or an empty text.
template <typename MakeBytes>
QString saveOutput(Form1& form, const QString& kind, const QString& intendedPath,
                   OutputKind outputKind, MakeBytes makeBytes,
                   const std::function<bool(const QString&)>& unchanged = {})
{
    Notices& notices = *form.OutputNotices;
    const QString ext = OutputExtension(outputKind);
    const OutputPlace place = ChooseOutputPlace(intendedPath, outputKind, form.module.LoadedLogs);
    TellOutputPlace(notices, kind, intendedPath, place, ext);
    if (place.Path.isEmpty()) {
        return {};
    }
    if (unchanged && unchanged(place.Path)) {
        return place.Path;
    }

    QString error;
    if (SaveAtomically(place.Path, makeBytes(), error)) {
        notices.Settle(kind + u" failed"_qs);
        return place.Path;
    }
    notices.Raise(kind + u" failed"_qs,
                  tr("The %1 could not be written to %2: %3. The earlier file, if any, is "
                     "unchanged; the next frame shown tries again.")
                      .arg(kind, shownPath(place.Path), error));
    return {};
}

} // namespace

void WriteReport(Form1& form)
{
    std::array<ReportChannelLine, ChannelCount> lines;
    for (int k = 0; k < ChannelCount; ++k) {
        const QString shown =
            form.UnknownShown.test(std::size_t(k)) ? u"?"_qs : form.Text1[k]->text();
        lines[k] = {ChannelNames()[k], shown, form.Label2[k]->text()};
    }
    saveOutput(form, tr("report"), form.module.ReportPath, OutputKind::Report,
               [&] { return ReportBytes(form.InputBoxText(), lines); });
}

void WriteCsv(Form1& form)
{
    Module1& module = form.module;
    // Typed text, and the frames left on screen by a cancelled File, Open, have no input
    // file: the CSV then goes beside the report.
    const QString& nameSource = module.InputPath.isEmpty() ? module.ReportPath : module.InputPath;
    module.CsvPath = SiblingPath(nameSource, u".csv"_qs);

    // The rewrite of a long load's CSV takes most of a step through its frames, and gives
    // the same bytes as long as the file written last is on disk unchanged.
    const QString written = saveOutput(
        form, tr("CSV table"), module.CsvPath, OutputKind::Csv,
        [&] { return CsvBytes(ChannelNames(), module.Frames, module.FrameCount); },
        [&form](const QString& path) { return form.LastCsv.StillOnDisk(path); });
    form.LastCsv.Forget();
    if (!written.isEmpty()) {
        form.LastCsv.Remember(written);
    }
}
