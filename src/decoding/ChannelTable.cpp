// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/ChannelTable.h"

namespace {

// Two zero-terminated UTF-16 literals with static storage, so the pointers stay valid for the
// whole run. Each name is padded to 19 characters.
struct ChannelText {
    const char16_t* name;
    const char16_t* unit;
};

// Channel k is the k-th three-digit group of a frame line.
constexpr ChannelText channelTexts[ChannelCount] = {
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

} // namespace

const std::array<QString, ChannelCount>& ChannelNames()
{
    // Built on the first call only. Every later call returns the same array, so callers may keep
    // the reference for the rest of the run.
    static const std::array<QString, ChannelCount> names = [] {
        std::array<QString, ChannelCount> result;
        for (int k = 0; k < ChannelCount; ++k) {
            // With no length given, the text is read up to its terminating zero, so the trailing
            // blanks of each name are kept.
            result[k] = QString::fromUtf16(channelTexts[k].name);
        }
        return result;
    }();
    return names;
}

// Each call overwrites every channel's Name and Unit, so repeating it gives the same result. Names
// come from the shared array, while units are converted again on each call.
void InitChannels(Module1& module)
{
    for (int k = 0; k < ChannelCount; ++k) {
        module.Channels[k].Name = ChannelNames()[k];
        module.Channels[k].Unit = QString::fromUtf16(channelTexts[k].unit);
    }
}
