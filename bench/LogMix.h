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
