// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV writer formats each distinct value once and reuses its text: every text must be
// the one the fixed-point rule gives.

#include "decoding/FixedPointCache.h"
#include "decoding/FixedPoint.h"
#include "decoding/FrameScanner.h"
#include "presentation/CsvFormat.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

QByteArray rowByTheRule(const FrameRecord& frame)
{
    QByteArray row;
    for (const double value : frame.Values) {
        AppendFixedPoint(row, value, 2);
        row.append(';');
    }
    return row + "\r\n";
}

} // namespace

TEST(FixedPointCache, EveryFieldOfEveryChannelIsWrittenByTheRule)
{
    // Every two-character field made of digits and the characters a number may begin with,
    // in all 24 channels at once; each row written twice, the second time from the cache.
    const QString characters = u"0123456789.-+ aØ"_qs;
    for (const QChar tens : characters) {
        for (const QChar units : characters) {
            QString line = u"HIHI"_qs;
            for (int k = 0; k < ChannelCount; ++k) {
                line += u'1';
                line += tens;
                line += units;
            }
            Module1 module;
            BeginScan(module);
            ScanLine(module, line);
            if (module.FrameCount == 0) {
                continue; // a blank in the field: the line is too short
            }
            const FrameRecord& frame = module.Frames(1);
            for (int pass = 0; pass < 2; ++pass) {
                QByteArray row;
                AppendCsvRow(row, frame);
                EXPECT_EQ(row, rowByTheRule(frame)) << qPrintable(line);
            }
        }
    }
}

TEST(FixedPointCache, ValuesSharingASlotAndLongTextsAreWrittenByTheRule)
{
    // Many more values than the cache holds, so that values meet in a slot; and values whose
    // text is too long to keep.
    QRandomGenerator random(7);
    FixedPointCache cache(2);
    QList<double> values = {0.0, -0.0, 0.005, -0.005, 9.225, -776.08, 1e20, -1e21, 1e300};
    for (int i = 0; i < 50000; ++i) {
        values << (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(8));
        values << std::bit_cast<double>(random.generate64() & ~(std::uint64_t(0x7FF) << 52));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const double value : values) {
            QByteArray expected;
            AppendFixedPoint(expected, value, 2);
            char text[FixedPointCache::MaxCachedLength];
            const int length = cache.write(text, value);
            if (length == 0) {
                EXPECT_GT(expected.size(), FixedPointCache::MaxCachedLength);
            } else {
                EXPECT_EQ(QByteArray(text, length), expected) << value;
            }
        }
    }
}
