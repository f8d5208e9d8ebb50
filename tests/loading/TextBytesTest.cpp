// SPDX-License-Identifier: GPL-3.0-or-later
// The log's UTF-8 check decides how a whole log is decoded: it must agree with Qt's
// QByteArrayView::isValidUtf8 on every byte string, wherever the wide searches stop.

#include "loading/TextBytes.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(TextBytes, Utf8CheckAgreesWithQt)
{
    // Bytes that begin, continue or break sequences at the edges of the well-formed ranges,
    // among runs of ASCII long and short enough to end the wide searches anywhere.
    const QByteArrayList pieces = {"a",
                                   "\n",
                                   QByteArray(17, 'x'),
                                   QByteArray(130, 'y'),
                                   "\xC3\x98",
                                   "\xC3\xB8\xC3\x98\xC3\xB8\xC2\x80",
                                   "\xC2",
                                   "\xC1\xBF",
                                   "\xDF\xBF",
                                   "\xE0\xA0\x80",
                                   "\xE0\x9F\xBF",
                                   "\xED\x9F\xBF",
                                   "\xED\xA0\x80",
                                   "\xEF\xBF\xBF",
                                   "\xF0\x90\x80\x80",
                                   "\xF0\x8F\xBF\xBF",
                                   "\xF4\x8F\xBF\xBF",
                                   "\xF4\x90\x80\x80",
                                   "\xF5\x80\x80\x80",
                                   "\x80",
                                   "\xBF",
                                   "\xFF",
                                   "\xE2\x82",
                                   "\xF0\x9F\x98"};
    QRandomGenerator random(2526);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i) {
            bytes += pieces[random.bounded(int(pieces.size()))];
        }
        SCOPED_TRACE(bytes.toPercentEncoding().constData());
        EXPECT_EQ(IsValidUtf8(bytes), QByteArrayView(bytes).isValidUtf8());
        // The longest start that Qt finds valid.
        qsizetype longest = bytes.size();
        while (!QByteArrayView(bytes).first(longest).isValidUtf8()) {
            --longest;
        }
        EXPECT_EQ(ValidUtf8Length(bytes), longest);
        if (HasFailure()) {
            return;
        }
    }
}
