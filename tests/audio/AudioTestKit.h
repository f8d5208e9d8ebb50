// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BeaconSynth.h"
#include "audio/BeaconDecoder.h"
#include "audio/HeardFrame.h"

#include <string>
#include <vector>

// The groups of a heard frame as the frame line writes them ("?" for a digit not heard).
inline std::string HeardLine(const HeardFrame& frame)
{
    std::string text = "HI HI";
    for (int g = 0; g < 24; ++g) {
        text += ' ';
        for (int k = 0; k < 3; ++k) {
            const int digit = frame.digits[std::size_t(g * 3 + k)];
            text += digit >= 0 ? char('0' + digit) : '?';
        }
    }
    return text;
}

// Decodes samples in blocks of an odd size (so no stage may rely on block boundaries).
inline std::vector<HeardFrame> DecodeSamples(const std::vector<float>& samples, double rateHz)
{
    BeaconDecoder decoder(rateHz);
    std::vector<HeardFrame> frames;
    decoder.setFrameHandler([&frames](const HeardFrame& frame) { frames.push_back(frame); });
    constexpr std::size_t Block = 3001;
    for (std::size_t offset = 0; offset < samples.size(); offset += Block) {
        decoder.push(std::span<const float>(samples).subspan(
            offset, std::min(Block, samples.size() - offset)));
    }
    decoder.finish();
    return frames;
}
