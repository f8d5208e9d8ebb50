// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/ChannelTable.h"

#include <gtest/gtest.h>

// Names are padded with trailing blanks to 19 characters, so the test checks both the text and its
// length; a trimmed name fails twice.
TEST(ChannelTable, HoldsEveryNameWithItsBlanksAndEveryUnit)
{
    struct Row {
        const char16_t* name;
        const char16_t* unit;
    };
    // Sized by ChannelCount, so a row too many does not compile; row k is what channel k must hold
    // after InitChannels.
    constexpr Row table[ChannelCount] = {
        {u"Solar Array Cur    ", u"mA"},  {u"+X Solar Panel Cur ", u"mA"},
        {u"-X Solar Panel Cur ", u"mA"},  {u"+Y Solar Panel Cur ", u"mA"},
        {u"-Y Solar Panel Cur ", u"mA"},  {u"RF Power Out 70/2  ", u"W"},
        {u"24 hours Clock Time", u"min"}, {u"Batt Charge Cur    ", u"mA"},
        {u"Battery Voltage    ", u"V"},   {u"Half-Batt Voltage  ", u"V"},
        {u"Batt Charg Reg #1  ", u"V"},   {u"Batt Temperature   ", u"C"},
        {u"Baseplate Temp     ", u"C"},   {u"PA Temp 2/10       ", u"C"},
        {u"+X Facet Temp      ", u"C"},   {u"+Z Facet Temp      ", u"C"},
        {u"PA Temp 70/2       ", u"C"},   {u"PA Emit Cur 2/10   ", u"mA"},
        {u"Module Temp 70/2   ", u"C"},   {u"Instr. SW Reg      ", u"mA"},
        {u"RF Power Out 2/10  ", u"mW"},  {u"RF Power Out 435   ", u"mW"},
        {u"RF Power Out 2304  ", u"mW"},  {u"Midrange Telem Cal ", u"V"},
    };
    Module1 module;
    InitChannels(module);
    for (int k = 0; k < ChannelCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(module.Channels[k].Name, QString::fromUtf16(table[k].name));
        EXPECT_EQ(module.Channels[k].Name.size(), 19);
        EXPECT_EQ(module.Channels[k].Unit, QString::fromUtf16(table[k].unit));
    }
}

// InitChannels writes every name afresh rather than keeping what is there, so calling it again on
// a filled module is allowed and undoes edits.
TEST(ChannelTable, RefillingRestoresTheTable)
{
    Module1 module;
    InitChannels(module);
    module.Channels[3].Name = u"changed"_qs;
    InitChannels(module);
    EXPECT_EQ(module.Channels[3].Name, u"+Y Solar Panel Cur "_qs);
}

// Records are numbered from 1 through operator(); reading through a const reference leaves the
// size alone, while a write past the end grows the table.
TEST(FrameTable, StartsWithAHundredZeroedRecordsAndGrows)
{
    FrameTable frames;
    EXPECT_EQ(frames.size(), 100);
    const FrameTable& readOnly = frames;
    EXPECT_TRUE(readOnly(1).FrameText.isEmpty());
    for (double value : readOnly(1).Values) {
        EXPECT_EQ(value, 0.0);
    }
    // A write at index 250 through the non-const call makes the size 250, the highest index used,
    // and the record then reads back through the const path.
    frames(250).FrameText = u"x"_qs;
    EXPECT_EQ(frames.size(), 250);
    EXPECT_EQ(readOnly(250).FrameText, u"x"_qs);
}
