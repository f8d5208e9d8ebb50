// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneChain.h"

#include <algorithm>

namespace {

// Tone points kept for the frames' notes: longer than the slowest frame.
constexpr double ToneHistorySeconds = 400;

} // namespace

ToneChain::ToneChain(double sampleRateHz, int firstBin, double binHz, int trackRowsEachSide,
                     std::int64_t firstSample, double toneHz)
    : rateHz(sampleRateHz), startHz(toneHz), track(firstBin, binHz, trackRowsEachSide),
      downconverter(sampleRateHz, firstSample), decoder(downconverter.outputRateHz())
{
    // The chain's start counted in downconverted samples, exact because firstSample is a multiple
    // of the block: a block of 100 and a firstSample of 4800 give 48.
    firstOutput = firstSample / downconverter.samplesPerOutput();
    track.setPointHandler([this](const ToneTracker::Point& point) {
        downconverter.addTonePoint(point.centreSample, point.toneHz);
        toneHistory.emplace_back(point.centreSample / rateHz, point.toneHz);
        // Points more than 400 s older than the newest are dropped. The deque cannot be empty
        // here, since a point was just added.
        while (toneHistory.front().first < toneHistory.back().first - ToneHistorySeconds) {
            toneHistory.pop_front();
        }
        // The count of consecutive points without the tone; one point with the tone resets it.
        rowsAbsent = point.present ? 0 : rowsAbsent + 1;
    });
    downconverter.setSampleHandler([this](std::span<const std::complex<float>> samples,
                                          std::span<const std::complex<float>> mirrorShares) {
        decoder.push(samples, mirrorShares);
    });
    decoder.setFrameHandler([this](const HeardFrame& heard) {
        HeardFrame frame = heard;
        // The decoder counts time from the chain's own start; the offset moves the frame onto the
        // audio's clock.
        const double offsetSeconds = double(firstOutput) / downconverter.outputRateHz();
        frame.startSeconds += offsetSeconds;
        frame.endSeconds += offsetSeconds;
        // The frame is given the tone tracked at its midpoint.
        frame.toneHz = toneAtSeconds((frame.startSeconds + frame.endSeconds) / 2);
        framesHeard = true;
        if (frameHandler) {
            frameHandler(frame);
        }
    });
}

void ToneChain::pushRow(std::span<const float> powers, double centreSample)
{
    // The spectra run about half a second ahead of the decisions: once the last group is due,
    // the next frame (perhaps at another tone) may already be in the rows.
    track.holdFrameTone(decoder.inFrame() && decoder.groupsDecided() < 23);
    track.pushRow(powers, centreSample);
}

void ToneChain::markLost(std::int64_t fromSample, std::int64_t toSample)
{
    // Every output sample that holds any of the lost audio.
    const std::int64_t block = downconverter.samplesPerOutput();
    // from rounds down and to rounds up. With a block of 100 and firstOutput 0, losing [250, 420)
    // marks outputs 2 to 5, which cover samples 200 to 499.
    const std::int64_t from = fromSample / block - firstOutput;
    const std::int64_t to = (toSample + block - 1) / block - firstOutput;
    // Losses wholly before the chain began are ignored; a loss straddling its start is clipped at
    // 0.
    if (to > 0) {
        decoder.markLost(std::max<std::int64_t>(0, from), to);
    }
}

void ToneChain::finish()
{
    // The track flushes its last points into the downconverter before the final process call, and
    // that call feeds the decoder before it finishes.
    track.finish();
    downconverter.process(true);
    decoder.finish();
}

std::optional<FrameDecoder::KeyingHeard> ToneChain::keyingHeard() const
{
    auto heard = decoder.keyingHeard();
    if (heard) {
        // Moves frameEnd from the chain's count to the audio's; assumeKeyingHeard undoes the same
        // shift.
        heard->frameEnd += firstOutput;
    }
    return heard;
}

void ToneChain::assumeKeyingHeard(FrameDecoder::KeyingHeard heard)
{
    heard.frameEnd -= firstOutput;
    decoder.assumeKeyingHeard(heard);
}

BeaconDecoder::Status ToneChain::status() const
{
    BeaconDecoder::Status status;
    status.toneHz = track.currentToneHz();
    status.wordsPerMinute = decoder.wordsPerMinute();
    status.snrDb2500 = decoder.snrDb2500();
    status.tracking = decoder.inFrame();
    return status;
}

double ToneChain::toneAtSeconds(double seconds) const
{
    // Finds the first point not earlier than the given time, which relies on points being stored
    // in rising time order. A time past the last point takes the last tone, and an empty history
    // gives 0.
    const auto after =
        std::lower_bound(toneHistory.begin(), toneHistory.end(), std::make_pair(seconds, 0.0));
    if (after == toneHistory.end()) {
        return toneHistory.empty() ? 0 : toneHistory.back().second;
    }
    return after->second;
}
