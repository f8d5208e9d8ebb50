// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/OutputPlace.h"
#include "decoding/ChannelTable.h"
#include "presentation/CsvFormat.h"
#include "presentation/ReportFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// ASSERT_* inside a void helper only returns from the helper and records the failure, so the
// calling test still runs on with whatever file was left.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Bytes as the program's own CSV writer makes them: the channel header plus two rows taken from a
// fresh Module1's frames as they stand after construction.
QByteArray kelvoryCsv()
{
    Module1 module;
    return CsvBytes(ChannelNames(), module.Frames, 2);
}

// A report as the program's own writer makes it. inputText becomes the lines above the rule, and
// each channel line carries 12.5 and the channel's unit. With emptyValues, both value and unit are
// empty strings.
QByteArray kelvoryReport(const QString& inputText = {}, bool emptyValues = false)
{
    Module1 module;
    InitChannels(module);
    std::array<ReportChannelLine, ChannelCount> lines;
    for (int k = 0; k < ChannelCount; ++k) {
        lines[k] = {module.Channels[k].Name, emptyValues ? QString() : u"12.5"_qs,
                    emptyValues ? QString() : module.Channels[k].Unit};
    }
    return ReportBytes(inputText, lines);
}

// Each test gets its own temporary directory. QTemporaryDir removes it with everything in it when
// the fixture is destroyed.
class OutputPlaceTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return directory.filePath(name); }
    // Canonical paths, with links resolved, are what ChooseOutputPlace is given as the loaded
    // logs. A name that does not exist comes back as an empty string from canonicalFilePath.
    QStringList logs(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names) {
            paths << QFileInfo(at(name)).canonicalFilePath();
        }
        return paths;
    }
    QTemporaryDir directory;
};

} // namespace

TEST_F(OutputPlaceTest, AnOutputThatWouldBeALogGetsTheExtensionAppended)
{
    writeFile(at(u"pass1.txt"_qs), "log");
    writeFile(at(u"pass1.csv"_qs), "log named like the CSV");
    // A symbolic link named like an output that leads to the log pass1.txt.
    ASSERT_TRUE(QFile::link(at(u"pass1.txt"_qs), at(u"link.csv"_qs)));
    // A hard link shares the log's file without any link to resolve, so only the file's identity
    // can show it is the log.
    ASSERT_TRUE(::link(QFile::encodeName(at(u"pass1.txt"_qs)).constData(),
                       QFile::encodeName(at(u"hard.csv"_qs)).constData()) == 0);
    // A link at the redirected name leads to the log too: the name moves on once more.
    ASSERT_TRUE(QFile::link(at(u"pass1.csv"_qs), at(u"pass1.csv.csv"_qs)));
    // Only pass1.txt and pass1.csv are loaded; every link checked below is judged by whether it
    // reaches one of these.
    const QStringList loaded = logs({u"pass1.txt"_qs, u"pass1.csv"_qs});

    struct Case {
        const char16_t* name;
        const char16_t* expected;
    };
    // Traced for pass1.csv: the name itself is a loaded log, pass1.csv.csv links to it, so the
    // second appended name pass1.csv.csv.csv is the first one free.
    constexpr Case cases[] = {
        {u"pass1.csv", u"pass1.csv.csv.csv"}, // the log, and a link to it at the next name
        {u"link.csv", u"link.csv.csv"},       // a link to a log
        {u"hard.csv", u"hard.csv.csv"},       // a hard link to a log
        {u"other.csv", u"other.csv"},         // nothing there
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // No identity reader is passed here, so the default one reads the real files.
        const OutputPlace place = ChooseOutputPlace(at(name), OutputKind::Csv, loaded);
        EXPECT_EQ(place.Path, at(QString::fromUtf16(c.expected)));
        // The obstacle stays Log even when a free redirected name was found, so the caller can
        // tell why the name moved.
        EXPECT_EQ(place.Obstacle,
                  name == u"other.csv" ? OutputObstacle::None : OutputObstacle::Log);
    }
}

TEST_F(OutputPlaceTest, ThreeAppendedExtensionsAreTriedAndNoMore)
{
    writeFile(at(u"pass1.csv"_qs), "log");
    for (const QString& name : {u"pass1.csv.csv"_qs, u"pass1.csv.csv.csv"_qs}) {
        ASSERT_TRUE(QFile::link(at(u"pass1.csv"_qs), at(name)));
    }
    // The log itself is the only loaded path; both appended names reach it through links.
    const QStringList loaded = logs({u"pass1.csv"_qs});

    // The name, and the names with one and two extensions appended, are the log: the third
    // appended extension is free.
    OutputPlace place = ChooseOutputPlace(at(u"pass1.csv"_qs), OutputKind::Csv, loaded);
    // Three appended names are tried: .csv.csv, .csv.csv.csv and this one, which is free.
    EXPECT_EQ(place.Path, at(u"pass1.csv.csv.csv.csv"_qs));
    EXPECT_EQ(place.Obstacle, OutputObstacle::Log);

    // Once the last allowed name holds a user's file, no fourth extension is tried: the path comes
    // back empty, and the obstacle still reports the log.
    writeFile(at(u"pass1.csv.csv.csv.csv"_qs), "a file of the user's");
    place = ChooseOutputPlace(at(u"pass1.csv"_qs), OutputKind::Csv, loaded);
    EXPECT_TRUE(place.Path.isEmpty());
    EXPECT_EQ(place.Obstacle, OutputObstacle::Log);
}

TEST_F(OutputPlaceTest, ALogReplacedByARenameStaysProtected)
{
    writeFile(at(u"pass1.txt"_qs), "first log");
    // The canonical path is captured now, before the file at that path is replaced.
    const QStringList loaded = logs({u"pass1.txt"_qs});
    // A decoder starts a new file and renames it over the log; the output name is a hard
    // link to the new log.
    writeFile(at(u"new.txt"_qs), "second log");
    ASSERT_EQ(::link(QFile::encodeName(at(u"new.txt"_qs)).constData(),
                     QFile::encodeName(at(u"pass1.csv"_qs)).constData()),
              0);
    // After the rename, pass1.txt names the new file, and pass1.csv is a second name for that same
    // file.
    ASSERT_EQ(::rename(QFile::encodeName(at(u"new.txt"_qs)).constData(),
                       QFile::encodeName(at(u"pass1.txt"_qs)).constData()),
              0);
    // Identities are read when the place is chosen, not at load time. The loaded path now leads to
    // the new file, which pass1.csv shares, so the output is still moved off it.
    EXPECT_EQ(ChooseOutputPlace(at(u"pass1.csv"_qs), OutputKind::Csv, loaded).Path,
              at(u"pass1.csv.csv"_qs));
}

TEST_F(OutputPlaceTest, TwoNamesThatTheFileSystemMakesOneFileAreOneFile)
{
    // As on a case-insensitive file system: "PASS1.csv" is the log "PASS1.CSV".
    writeFile(at(u"PASS1.CSV"_qs), "log");
    // Left empty on purpose: an empty file would be replaced, so any redirection comes only from
    // the identity the reader reports.
    writeFile(at(u"PASS1.csv"_qs), QByteArray());
    // Stands in for the file system's identity lookup: any path equal to PASS1.CSV when case is
    // ignored reports the same identity, {1, 7}. Every other path is read as usual.
    const FileIdentityReader oneFile = [this](const QString& path) -> std::optional<FileIdentity> {
        if (path.compare(at(u"PASS1.CSV"_qs), Qt::CaseInsensitive) == 0) {
            return FileIdentity{1, 7};
        }
        return ReadFileIdentity(path);
    };
    const OutputPlace place =
        ChooseOutputPlace(at(u"PASS1.csv"_qs), OutputKind::Csv, logs({u"PASS1.CSV"_qs}), oneFile);
    // PASS1.csv shares the loaded log's identity, so it is treated as the log and one extension is
    // appended.
    EXPECT_EQ(place.Path, at(u"PASS1.csv.csv"_qs));
    EXPECT_EQ(place.Obstacle, OutputObstacle::Log);
}

TEST_F(OutputPlaceTest, OnlyFilesKelvoryWroteAreReplaced)
{
    // Each variant below changes the file in one place only, so each case tests a single part of
    // the check.
    const QByteArray csv = kelvoryCsv();
    const QByteArray report = kelvoryReport(u"typed\r\nlines"_qs);
    QByteArray reportOtherChannel = report;
    // One blank fewer in a channel's padding: the line no longer matches what the writer pads to.
    reportOtherChannel.replace("Batt Temperature   : ", "Batt Temperature  : ");
    QByteArray reportOtherLastChannel = report;
    reportOtherLastChannel.replace("Midrange Telem Cal", "Midrange Telem Cap");
    QByteArray csvLf = csv;
    // The header ends in LF alone instead of CR LF.
    csvLf.replace("Cal ;\r\n", "Cal ;\n");

    struct Case {
        const char* name;
        OutputKind kind;
        QByteArray content;
        bool replaced;
    };
    // A file is replaced only when it is empty or matches, byte for byte, the layout of its own
    // kind. A header alone, a report without its final CR LF, and a report after 100 KB of typed
    // text all still match. A changed rule length, a changed channel line, a trailing line or the
    // other kind do not.
    const Case cases[] = {
        {"an empty file", OutputKind::Csv, QByteArray(), true},
        {"a CSV Kelvory wrote", OutputKind::Csv, csv, true},
        {"a CSV header alone", OutputKind::Csv, csv.left(csv.indexOf('\n') + 1), true},
        {"a CSV whose header lost a blank", OutputKind::Csv,
         QByteArray(csv).replace("Cur    ;", "Cur   ;"), false},
        {"a CSV header ending in LF alone", OutputKind::Csv, csvLf, false},
        {"a CSV header without a line end", OutputKind::Csv, csv.left(csv.indexOf('\r')), false},
        {"a report as a CSV", OutputKind::Csv, report, false},
        {"a report Kelvory wrote", OutputKind::Report, report, true},
        {"a report with empty values and units", OutputKind::Report, kelvoryReport({}, true), true},
        {"a report without its last line end", OutputKind::Report, report.chopped(2), true},
        {"a report after 100 KB of typed text", OutputKind::Report,
         kelvoryReport(QString(100'000, u'x')), true},
        {"a report with 45 hyphens", OutputKind::Report,
         QByteArray(report).replace(QByteArray(46, '-'), QByteArray(45, '-')), false},
        {"a report with a channel line changed", OutputKind::Report, reportOtherChannel, false},
        {"a report with its last channel line changed", OutputKind::Report, reportOtherLastChannel,
         false},
        {"a report with a line after it", OutputKind::Report, report + "more\r\n", false},
        {"a CSV as a report", OutputKind::Report, csv, false},
        {"a text of the user's", OutputKind::Report, "my notes\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name, my plus the kind's extension, is rewritten for every case.
        const QString path = at(u"my"_qs + OutputExtension(c.kind));
        writeFile(path, c.content);
        EXPECT_EQ(MayBeReplaced(path, c.kind), c.replaced);
        // No logs are loaded, so only the file's content can move the output.
        const OutputPlace place = ChooseOutputPlace(path, c.kind, {});
        // A file the writer did not make is kept, and the output moves to the name with the
        // extension appended once.
        EXPECT_EQ(place.Path, c.replaced ? path : path + OutputExtension(c.kind));
        EXPECT_EQ(place.Obstacle, c.replaced ? OutputObstacle::None : OutputObstacle::ForeignFile);
    }
}

// A folder, a named pipe and a socket are never treated as replaceable, whatever their name.
TEST_F(OutputPlaceTest, FoldersPipesAndSocketsAreKept)
{
    ASSERT_TRUE(QDir(directory.path()).mkdir(u"folder.csv"_qs));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(u"pipe.csv"_qs)).constData(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(at(u"socket.csv"_qs));
    // The zero-initialised address keeps a terminating NUL only if the path is shorter than
    // sun_path.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof(address.sun_path)));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding creates the socket's entry in the file system at socket.csv.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    for (const QString& name : {u"folder.csv"_qs, u"pipe.csv"_qs, u"socket.csv"_qs}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(MayBeReplaced(at(name), OutputKind::Csv));
    }
    ::close(listener);
}
