// SPDX-License-Identifier: GPL-3.0-or-later
// A log on an exFAT file system, as on a USB stick or an SD card, where "PASS1.csv" and
// "PASS1.CSV" are one file. Skips itself where no exFAT image can be mounted (it needs
// root, a loop device and exfat-fuse or the kernel's exFAT).
#include "LoadingTestKit.h"
#include "WindowTestKit.h"
#include "windows/Notices.h"

#include <QAction>
#include <QProcess>

using namespace WindowTestKit;
using namespace LoadingTestKit;

namespace {

bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return false;
    }
    if (output) {
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }
    return true;
}

// An exFAT image mounted in a temporary folder for as long as it lives.
class ExFatMount {
public:
    ExFatMount()
    {
        const QString image = folder.filePath(u"stick.img"_qs);
        mountPoint = folder.filePath(u"stick"_qs);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20) ||
            !QDir().mkdir(mountPoint) || !Run(u"mkfs.exfat"_qs, {image})) {
            return;
        }
        file.close();
        if (Run(u"mount"_qs, {u"-t"_qs, u"exfat"_qs, u"-o"_qs, u"loop"_qs, image, mountPoint})) {
            mounted = true;
            return;
        }
        // exfat-fuse run as root wants a block device.
        if (Run(u"losetup"_qs, {u"-f"_qs, u"--show"_qs, image}, &loopDevice) &&
            Run(u"mount.exfat-fuse"_qs, {loopDevice, mountPoint})) {
            mounted = true;
        }
    }
    ~ExFatMount()
    {
        if (mounted) {
            Run(u"umount"_qs, {mountPoint});
        }
        if (!loopDevice.isEmpty()) {
            Run(u"losetup"_qs, {u"-d"_qs, loopDevice});
        }
    }
    bool isMounted() const { return mounted; }
    QString path(const QString& name) const { return mountPoint + u'/' + name; }

private:
    QTemporaryDir folder;
    QString mountPoint;
    QString loopDevice;
    bool mounted = false;
};

QByteArray LogOf(int frames)
{
    QByteArray bytes = "log of a pass\r\n";
    for (int frame = 1; frame <= frames; ++frame) {
        bytes += FrameLine(VariedFields(frame)).toLatin1() + "\r\n";
    }
    return bytes;
}

} // namespace

class TestCaseInsensitiveMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void aLogNamedLikeItsCsvIsKept();
};

void TestCaseInsensitiveMedia::aLogNamedLikeItsCsvIsKept()
{
    ExFatMount stick;
    if (!stick.isMounted()) {
        QSKIP("no exFAT image can be mounted here");
    }
    ScratchDirectory scratch;
    const QString log = stick.path(u"PASS1.CSV"_qs);
    WriteFile(log, LogOf(3));
    QVERIFY(QFile::exists(stick.path(u"pass1.csv"_qs))); // one file, two spellings

    Form1 form;
    Open(form, log);

    QCOMPARE(form.module.FrameCount, 3);
    QCOMPARE(ContentOf(log), LogOf(3));
    QCOMPARE(ContentOf(stick.path(u"PASS1.csv.csv"_qs)).count("\r\n"), 4);
    QVERIFY(ContentOf(stick.path(u"PASS1.info"_qs)).contains(QByteArray(46, '-')));
    QVERIFY2(form.OutputNotices->LastShown().contains(u"would replace the log itself"_qs),
             qPrintable(form.OutputNotices->LastShown()));
}

QTEST_MAIN(TestCaseInsensitiveMedia)
#include "tst_CaseInsensitiveMedia.moc"
