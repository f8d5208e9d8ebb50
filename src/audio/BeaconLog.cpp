// SPDX-License-Identifier: GPL-3.0-or-later
#include "BeaconLog.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// Writes and recognises the decoder's log text. A header names the build version and the source
// file, then each frame gives a comment line and, when a value is known, a line of "HI HI" and 24
// three-digit groups. The two tests accept exactly the shapes these writers produce, so a file of
// such lines can be told from one a user has edited.
constexpr char HeaderStart[] = "# Kelvory ";
constexpr char HeaderMiddle[] = " beacon log of ";

// Negative times clamp to 0 and fractions are dropped: 3725.9 s gives "1:02:05" with no start
// time, or that many seconds after a valid start, in UTC.
QByteArray ClockText(double seconds, const QDateTime& recordingStartUtc)
{
    const qint64 whole = qint64(std::floor(std::max(0.0, seconds)));
    if (recordingStartUtc.isValid()) {
        return recordingStartUtc.toUTC().addSecs(whole).toString(u"yyyy-MM-dd hh:mm:ss").toUtf8() +
               " UTC";
    }
    return QByteArray::number(whole / 3600) + ':' +
           QByteArray::number(whole / 60 % 60).rightJustified(2, '0') + ':' +
           QByteArray::number(whole % 60).rightJustified(2, '0');
}

// Group g takes digits 3g to 3g+2; a digit outside 0-9 (one not heard) stays "?", so group 23 is
// digits 69-71.
QByteArray GroupText(const std::array<signed char, 72>& digits, int group)
{
    QByteArray text(3, '?');
    for (int k = 0; k < 3; ++k) {
        const int digit = digits[std::size_t(group * 3 + k)];
        if (digit >= 0 && digit <= 9) {
            text[k] = char('0' + digit);
        }
    }
    return text;
}

} // namespace

QByteArray BeaconLogHeader(const QString& sourceName)
{
    return HeaderStart + QByteArray(KELVORY_VERSION) + HeaderMiddle +
           QFileInfo(sourceName).fileName().toUtf8() + '\n';
}

bool IsBeaconLogHeader(QByteArrayView firstLine)
{
    if (!firstLine.startsWith(HeaderStart)) {
        return false;
    }
    // The size of the array counts its terminating null, hence the minus one.
    const QByteArrayView rest = firstLine.sliced(qsizetype(sizeof HeaderStart - 1));
    const qsizetype middle = rest.indexOf(HeaderMiddle);
    // This rejects both a missing middle (-1) and an empty version (0).
    if (middle <= 0) {
        return false;
    }
    // The version: digits and dots, nothing else.
    for (const char c : rest.first(middle)) {
        if (!(c == '.' || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool IsBeaconLogLine(QByteArrayView line)
{
    // A frame line, or a frame's comment line: its start, tone, speed and SNR, then perhaps
    // the calibration note and the digits heard.
    static const QRegularExpression kelvoryLine(
        uR"(^(?:HI HI(?: [0-9?]{3}){24})"
        uR"(|# (?:\d+:\d\d:\d\d|\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC) tone -?\d+ Hz, )"
        uR"(\d+\.\d wpm, SNR -?\d+\.\d dB in 2500 Hz)"
        uR"((?:, calibration group [0-9]{3} outside 649-651)?)"
        uR"((?:, heard in part:(?: [0-9?]{3}){24})?)$)"_qs);
    return kelvoryLine.match(QString::fromUtf8(line)).hasMatch();
}

QByteArray BeaconLogLines(const HeardFrame& frame, const QDateTime& recordingStartUtc)
{
    // The comment never holds "HI HI": a reader that joins frames over several lines finds
    // frames anywhere in running text, and must never find one in a comment.
    QByteArray comment = "# " + ClockText(frame.startSeconds, recordingStartUtc) + " tone " +
                         QByteArray::number(qRound(frame.toneHz)) + " Hz, " +
                         QByteArray::number(frame.wordsPerMinute, 'f', 1) + " wpm, SNR " +
                         QByteArray::number(frame.snrDb2500, 'f', 1) + " dB in 2500 Hz";
    const QByteArray calibration = GroupText(frame.digits, 23);
    // A group with any "?" is taken as -1 and never reported; "652" is reported as outside
    // 649-651.
    const int calibrationValue = calibration.contains('?') ? -1 : calibration.toInt();
    if (calibrationValue >= 0 && (calibrationValue < 649 || calibrationValue > 651)) {
        comment += ", calibration group " + calibration + " outside 649-651";
    }
    // An incomplete frame's comment lists all 24 groups as heard and ends its own line; the
    // partial frame line follows only when some value is known.
    if (!frame.isComplete()) {
        comment += ", heard in part:";
        for (int group = 0; group < 24; ++group) {
            comment += ' ' + GroupText(frame.digits, group);
        }
        comment += '\n';
        if (!frame.anyValueKnown()) {
            return comment;
        }
        QByteArray partial = "HI HI";
        for (int group = 0; group < 24; ++group) {
            partial += ' ' + GroupText(frame.partialDigits, group);
        }
        return comment + partial + '\n';
    }
    QByteArray line = "HI HI";
    for (int group = 0; group < 24; ++group) {
        line += ' ' + GroupText(frame.digits, group);
    }
    // A complete frame's comment has no line end yet, so it is added here before the frame line.
    return comment + '\n' + line + '\n';
}
