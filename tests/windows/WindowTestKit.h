// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the window tests: loads through File, Open, frame lines to feed them,
// a scratch current directory for the files a shown frame writes, and mouse clicks on the
// parts of a scroll bar.

#include "windows/Colours.h"
#include "windows/Fonts.h"
#include "windows/Form1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <utility>

namespace WindowTestKit {

using RawFields = std::array<int, ChannelCount>;

// Runs the tests in a fresh directory: a shown frame writes its report and CSV there.
class ScratchDirectory {
public:
    ScratchDirectory() : previous(QDir::currentPath())
    {
        QVERIFY(directory.isValid());
        QVERIFY(QDir::setCurrent(directory.path()));
    }
    ~ScratchDirectory() { QDir::setCurrent(previous); }
    QString path() const { return directory.path(); }
    bool holdsFiles() const { return !QDir(directory.path()).isEmpty(); }

private:
    QString previous;
    QTemporaryDir directory;
};

// The program's fonts, and a plain text-box background that differs from white, so that
// "white" and "the platform's background" cannot be mistaken for each other.
inline const QColor PlatformEntryColour(250, 250, 210);

inline void PrepareApplication()
{
    InstallFontSubstitutes();
    QPalette entry = QApplication::palette("QLineEdit");
    entry.setColor(QPalette::Base, PlatformEntryColour);
    QApplication::setPalette(entry, "QLineEdit");
}

// A copied frame line, "HI HI 1nn 1nn …", with the given raw reading on each channel.
inline QString FrameLine(const RawFields& raw)
{
    QString line = QStringLiteral("HI HI");
    for (const int field : raw) {
        line += QStringLiteral(" 1") + QStringLiteral("%1").arg(field, 2, 10, QLatin1Char('0'));
    }
    return line;
}

// Raw readings that differ from frame to frame and from channel to channel; loads with
// different seeds give different frames at the same frame number.
inline RawFields VariedFields(int frame, int seed = 0)
{
    RawFields raw{};
    for (int k = 0; k < ChannelCount; ++k) {
        raw[k] = (frame * 7 + k * 3 + seed * 11) % 100;
    }
    return raw;
}

// The frame line as the window shows it: "HIHI 1nn 1nn …".
inline QString ShownFrameLine(const RawFields& raw)
{
    QString text = QStringLiteral("HIHI");
    for (const int field : raw) {
        text += QStringLiteral(" 1") + QStringLiteral("%1").arg(field, 2, 10, QLatin1Char('0'));
    }
    return text;
}

// Chooses path in File, Open as a user does; an empty path cancels the dialog.
inline void Open(Form1& form, const QString& path)
{
    auto chooser = std::exchange(form.CommonDialog1, [path] { return path; });
    form.MenuFileOpen->trigger();
    form.CommonDialog1 = std::move(chooser);
}

// Loads the given lines as a user does: writes them as the log "kit-log.txt" in the current
// directory (CR LF line ends) and chooses it in File, Open. Returns the log's path.
inline QString Load(Form1& form, const QStringList& lines)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("kit-log.txt"));
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    log.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    log.close();
    Open(form, path);
    return path;
}

// A load of count frames made of VariedFields, with a noise line before each.
inline QString LoadFrames(Form1& form, int count, int seed = 0)
{
    QStringList lines;
    for (int frame = 1; frame <= count; ++frame) {
        lines << QStringLiteral("noise %1").arg(frame) << FrameLine(VariedFields(frame, seed));
    }
    return Load(form, lines);
}

inline QColor Colour(const Form1& form, int channel)
{
    return BoxColour(form.Text1[channel]);
}

// The 24 boxes' colours as letters: g in range, r out of range, w white, y selected,
// e the platform's entry colour.
inline QString ColourLetters(const Form1& form)
{
    QString letters;
    for (int k = 0; k < ChannelCount; ++k) {
        const QColor colour = Colour(form, k);
        letters += colour == ColorInRange          ? u'g'
                   : colour == ColorOutOfRange     ? u'r'
                   : colour == ColorWhite          ? u'w'
                   : colour == ColorSelected       ? u'y'
                   : colour == PlatformEntryColour ? u'e'
                                                   : u'?';
    }
    return letters;
}

// Clicks one part of a scroll bar (an arrow, or the track beside the thumb) as a user does.
inline void ClickPart(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace WindowTestKit
