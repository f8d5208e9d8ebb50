// SPDX-License-Identifier: GPL-3.0-or-later
#include "BeaconPipeline.h"

#include <algorithm>

namespace {

constexpr double LowestToneHz = 200;
constexpr double HighestToneHz = 3000;
// The tone track looks this many spectra (an eighth of a second apart) each way: enough to
// see the beacon at −10 dB, and short enough to take a new tone before the next "HI HI"
// (with six each way, one frame in five at 30 wpm lost its start after a tone change; at
// −10 dB, 20 wpm, three each way heard more frames too).
constexpr int TrackRowsEachSide = 3;
// Tone points kept for the frames' notes: longer than the slowest frame.
constexpr double ToneHistorySeconds = 400;

} // namespace

BeaconPipeline::BeaconPipeline(double sampleRateHz)
    : rateHz(sampleRateHz), clicks(sampleRateHz), steadyTones(sampleRateHz), dropouts(sampleRateHz),
      spectrum(sampleRateHz, LowestToneHz, HighestToneHz),
      tracker(spectrum.firstBin(), spectrum.binHz(), TrackRowsEachSide),
      downconverter(sampleRateHz), decoder(downconverter.outputRateHz())
{
    dropouts.setDropoutHandler([this](std::int64_t fromSample, std::int64_t toSample) {
        // Every output sample that holds any of the lost audio.
        const std::int64_t block = downconverter.samplesPerOutput();
        decoder.markLost(fromSample / block, (toSample + block - 1) / block);
    });
    spectrum.setRowHandler([this](std::span<const float> powers, double centreSample) {
        tracker.pushRow(powers, centreSample);
    });
    tracker.setPointHandler([this](const ToneTracker::Point& point) {
        downconverter.addTonePoint(point.centreSample, point.toneHz);
        toneHistory.emplace_back(point.centreSample / rateHz, point.toneHz);
        while (toneHistory.front().first < toneHistory.back().first - ToneHistorySeconds) {
            toneHistory.pop_front();
        }
    });
    downconverter.setSampleHandler([this](std::span<const std::complex<float>> samples,
                                          std::span<const std::complex<float>> mirrorShares) {
        decoder.push(samples, mirrorShares);
    });
    decoder.setFrameHandler([this](const HeardFrame& heard) {
        HeardFrame frame = heard;
        frame.toneHz = toneAtSeconds((frame.startSeconds + frame.endSeconds) / 2);
        if (frameHandler) {
            frameHandler(frame);
        }
    });
}

void BeaconPipeline::push(std::span<const float> monoSamples)
{
    if (finished) {
        return;
    }
    // The stages meet at the same points of the audio, one spectrum apart, whatever blocks
    // it comes in: where the tone hold is set between two spectra decides the track, and a
    // file read in blocks of 8192 once gave other frames than the same file in blocks of
    // 4096, or than a sound card.
    const auto step = std::int64_t(spectrum.hopSamples());
    while (!monoSamples.empty()) {
        const auto toNextSpectrum = std::size_t(step - samplesPushed % step);
        const std::size_t take = std::min(monoSamples.size(), toNextSpectrum);
        pushUpToNextSpectrum(monoSamples.first(take));
        monoSamples = monoSamples.subspan(take);
    }
}

void BeaconPipeline::pushUpToNextSpectrum(std::span<const float> heardSamples)
{
    samplesPushed += std::int64_t(heardSamples.size());
    // A blanked click is no dropout: the audio around it was heard.
    dropouts.push(heardSamples);
    blanked.assign(heardSamples.begin(), heardSamples.end());
    clicks.process(blanked);
    // The track sees the steady tones (and leaves them aside); the decisions get the audio
    // without them. A tone found in these spectra is taken out from the next block on.
    keyedOnly = blanked;
    steadyTones.process(keyedOnly);
    downconverter.push(keyedOnly);
    // The spectra run about half a second ahead of the decisions: once the last group is due,
    // the next frame (perhaps at another tone) may already be in the rows.
    tracker.holdFrameTone(decoder.inFrame() && decoder.groupsDecided() < 23);
    spectrum.push(blanked);
    for (const double toneHz : tracker.steadyTonesHz()) {
        steadyTones.offer(toneHz);
    }
    tracker.setKnownSteadyTones(steadyTones.followedHz());
    downconverter.process(false);
}

void BeaconPipeline::finish()
{
    if (finished) {
        return;
    }
    finished = true;
    tracker.finish();
    downconverter.process(true);
    decoder.finish();
}

BeaconDecoder::Status BeaconPipeline::status() const
{
    BeaconDecoder::Status status;
    status.toneHz = tracker.currentToneHz();
    status.wordsPerMinute = decoder.wordsPerMinute();
    status.snrDb2500 = decoder.snrDb2500();
    status.tracking = decoder.inFrame();
    return status;
}

double BeaconPipeline::toneAtSeconds(double seconds) const
{
    const auto after =
        std::lower_bound(toneHistory.begin(), toneHistory.end(), std::make_pair(seconds, 0.0));
    if (after == toneHistory.end()) {
        return toneHistory.empty() ? 0 : toneHistory.back().second;
    }
    return after->second;
}
