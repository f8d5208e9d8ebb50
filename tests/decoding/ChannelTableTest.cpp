// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/ChannelTable.h"

#include <gtest/gtest.h>

#include <set>

TEST(ChannelTable, NamesAreNineteenCharactersAndUnitsAreKnown)
{
    Module1 module;
    InitChannels(module);
    const std::set<QString> units = {u"mA"_qs, u"W"_qs, u"min"_qs, u"V"_qs, u"C"_qs, u"mW"_qs};
    for (int k = 0; k < ChannelCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(module.Channels[k].Name.size(), 19);
        EXPECT_TRUE(units.count(module.Channels[k].Unit));
    }
    EXPECT_EQ(module.Channels[0].Name, u"Solar Array Cur    "_qs);
    EXPECT_EQ(module.Channels[4].Name, u"-Y Solar Panel Cur "_qs);
    EXPECT_EQ(module.Channels[6].Name, u"24 hours Clock Time"_qs);
    EXPECT_EQ(module.Channels[23].Name, u"Midrange Telem Cal "_qs);
    EXPECT_EQ(module.Channels[6].Unit, u"min"_qs);
}

TEST(ChannelTable, RefillingRestoresTheTable)
{
    Module1 module;
    InitChannels(module);
    module.Channels[3].Name = u"changed"_qs;
    InitChannels(module);
    EXPECT_EQ(module.Channels[3].Name, u"+Y Solar Panel Cur "_qs);
}

TEST(FrameTable, StartsWithAHundredZeroedRecordsAndGrows)
{
    FrameTable frames;
    EXPECT_EQ(frames.size(), 100);
    const FrameTable& readOnly = frames;
    EXPECT_TRUE(readOnly(1).FrameText.isEmpty());
    for (double value : readOnly(1).Values) {
        EXPECT_EQ(value, 0.0);
    }
    frames(250).FrameText = u"x"_qs;
    EXPECT_EQ(frames.size(), 250);
    EXPECT_EQ(readOnly(250).FrameText, u"x"_qs);
}
