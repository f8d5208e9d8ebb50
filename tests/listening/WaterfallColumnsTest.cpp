// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/WaterfallColumns.h"

#include "listening/RecordingWaterfall.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> Tone(double rateHz, double toneHz, double seconds, float amplitude)
{
    std::vector<float> samples(static_cast<size_t>(rateHz * seconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            amplitude * float(std::sin(2 * std::numbers::pi * toneHz * double(i) / rateHz));
    }
    return samples;
}

} // namespace

// A tone lands in its own row at its level, one column every 80 ms, at any rate, whatever
// the size of the blocks the sound card hands on.
TEST(WaterfallColumnsTest, ToneInItsRowAtItsLevel)
{
    const struct Case {
        const char* name;
        double rateHz;
        double toneHz;
        size_t blockSamples;
    } cases[] = {
        {"low tone, 8 kHz, sound-server blocks", 8000, 300, 400},
        {"beacon's usual tone, 8 kHz, one sample at a time", 8000, 1250, 1},
        {"top of the picture, 48 kHz, long blocks", 48000, 2950, 65536},
        {"odd rate", 11025, 777, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaterfallColumns columns(c.rateHz);
        const std::vector<float> samples = Tone(c.rateHz, c.toneHz, 2.0, 0.5F);
        std::vector<SpectrumColumn> seen;
        for (size_t at = 0; at < samples.size(); at += c.blockSamples) {
            const size_t count = std::min(c.blockSamples, samples.size() - at);
            columns.Push({samples.data() + at, count},
                         [&seen](const SpectrumColumn& column) { seen.push_back(column); });
        }
        // 2 s of 80 ms columns; the first waits for its first spectrum.
        EXPECT_NEAR(double(seen.size()), 2.0 / WaterfallColumns::ColumnSeconds, 1.0);
        for (size_t k = 1; k < seen.size(); ++k) {
            const auto& levels = seen[k].levelsDb;
            const auto loudest = std::max_element(levels.begin(), levels.end()) - levels.begin();
            EXPECT_NEAR(double(loudest) * SpectrumColumn::RowHz, c.toneHz, 20.0);
            // Half of full scale: -6 dB, less what falls between two bins.
            EXPECT_NEAR(levels[static_cast<size_t>(loudest)], -6.0, 2.0);
            EXPECT_NEAR(seen[k].peakDbfs, -6.0, 0.1);
            // Far from the tone, the Hann window's side lobes are deep.
            EXPECT_LT(levels[static_cast<size_t>(loudest + 30) % levels.size()], -60.0F);
        }
    }
}

// Keying shows: a column of silence between two of tone is dark at the tone's row.
TEST(WaterfallColumnsTest, KeyingShowsAsGaps)
{
    const double rateHz = 8000;
    WaterfallColumns columns(rateHz);
    std::vector<float> samples = Tone(rateHz, 1000, 1.2, 0.5F);
    std::fill(samples.begin() + 3200, samples.begin() + 6400, 0.0F); // 0.4-0.8 s key up
    std::vector<float> atTone;
    columns.Push(samples, [&atTone](const SpectrumColumn& column) {
        atTone.push_back(column.levelsDb[100]);
    });
    ASSERT_GE(atTone.size(), size_t(14));
    EXPECT_GT(atTone[2], -10.0F);  // 0.16-0.24 s: key down
    EXPECT_LT(atTone[7], -100.0F); // 0.56-0.64 s: key up
    EXPECT_GT(atTone[12], -10.0F); // 0.96-1.04 s: key down again
}

// A recording's waterfall puts each moment in the column that covers it, as the live one
// does: a tone that begins at 1 s shows first in the column of 0.96-1.04 s, so that the
// frames marked on the picture sit on their keying.
TEST(WaterfallColumnsTest, RecordingWaterfallShowsEachMomentInItsOwnColumn)
{
    const double rateHz = 8000;
    // A little under 25 columns of 80 ms, one column of the picture for each.
    std::vector<float> samples = Tone(rateHz, 1000, 1.995, 0.5F);
    std::fill(samples.begin(), samples.begin() + std::ptrdiff_t(rateHz), 0.0F);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"pass.wav"_qs);
    SF_INFO info{};
    info.samplerate = int(rateHz);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(file, samples.data(), sf_count_t(samples.size())),
              sf_count_t(samples.size()));
    sf_close(file);

    QString error;
    const RecordingWaterfall whole = ReadRecordingWaterfall(path, 25, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(whole.columnsDb.size(), std::size_t(25));
    const auto atTone = [&whole](std::size_t column) {
        return whole.columnsDb[column][100];
    };
    EXPECT_LT(atTone(11), -100.0F); // 0.88-0.96 s: silence
    EXPECT_GT(atTone(12), -60.0F);  // 0.96-1.04 s: the tone begins
    EXPECT_GT(atTone(13), -10.0F);  // 1.04-1.12 s: the tone
}
