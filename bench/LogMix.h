// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Lines as a real log holds them: mostly operator chatter and noise, some partial or
// mistyped frames, and frames, many in lower case with slashed zeros.
inline QString BenchFrameLine(int n, bool lowerCaseWithSlashedZeros)
{
    QString line = QStringLiteral("HI HI");
    for (int k = 0; k < 24; ++k) {
        line += QStringLiteral(" %1%2").arg(k / 6 + 1).arg((n * 7 + k * 13) % 100, 2, 10,
                                                           QLatin1Char('0'));
    }
    if (lowerCaseWithSlashedZeros) {
        line = line.toLower().replace(u'0', u'\u00D8');
    }
    return line;
}

inline QStringList BenchNoiseLines()
{
    return {
        QStringLiteral("CQ CQ CQ DE DL1ABC DL1ABC K"),
        QStringLiteral("AO-7 mode B pass 2010-03-14 14:02 UTC, AOS az 212 el 0"),
        QStringLiteral("hi hi 173 268 270 266 261 150 403"),
        QStringLiteral("HI HI 173 268 270 266 261 150 403 549 655 722 815 920 960 950 957 952 930 "
                       "030 940 050 031 101 126"),
        QStringLiteral("QSB QRM   weak signal, lost a few groups"),
        QStringLiteral(""),
        QStringLiteral("73 es tnx fer QSO"),
        QStringLiteral("HIHI HIHI HIHI"),
        QStringLiteral("2010-03-14 14:03:12  -18 dB  435.1 Hz  e e e t t"),
    };
}

// Groups of a frame as an operator copies them by ear, count of them from the frame's first:
// row digit and two digits, with the odd group misheard.
inline QString BenchHandCopiedGroups(int n, int count)
{
    QStringList groups;
    for (int k = 0; k < count; ++k) {
        const int row = (n + k) % 9 == 0 ? (k / 4 + 2) % 6 + 1 : k / 4 + 1;
        groups << QStringLiteral("%1%2").arg(row).arg((n * 11 + k * 17) % 100, 2, 10,
                                                      QLatin1Char('0'));
    }
    return groups.join(u' ');
}

// Single lines of 60 to 80 bytes on average, as a log kept by hand reads: noise with a time
// and a level, chatter, and groups copied by ear, some after "hi hi"; one in five in lower
// case with slashed zeros; none is a frame.
inline QStringList BenchShortLines()
{
    const QStringList noise = BenchNoiseLines();
    QStringList lines;
    for (int n = 0; n < 240; ++n) {
        const QString text = noise[n % noise.size()];
        QString line;
        switch (n % 4) {
        case 0:
            line = QStringLiteral("%1:%2:%3  -%4 dB  %5 Hz  %6")
                       .arg(14 + n / 60)
                       .arg(n % 60, 2, 10, QLatin1Char('0'))
                       .arg((n * 7) % 60, 2, 10, QLatin1Char('0'))
                       .arg(10 + n % 15)
                       .arg(400 + n * 3)
                       .arg(text);
            break;
        case 1:
            line = u"hi hi "_qs + BenchHandCopiedGroups(n, 6 + n % 13);
            break;
        case 2:
            line = BenchHandCopiedGroups(n, 8 + n % 15);
            break;
        default:
            line = text + u"  "_qs + noise[(n / 4) % noise.size()];
            break;
        }
        if (n % 5 == 0) {
            line = line.toLower().replace(u'0', u'\u00D8');
        }
        lines << line;
    }
    return lines;
}
