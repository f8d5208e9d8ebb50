// SPDX-License-Identifier: GPL-3.0-or-later
#include "BeaconPipeline.h"

#include "Downconverter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LowestToneHz = 200;
constexpr double HighestToneHz = 3000;
// The tone track looks this many spectra (an eighth of a second apart) each way: enough to
// see the beacon at −10 dB, and short enough to take a new tone before the next "HI HI"
// (with six each way, one frame in five at 30 wpm lost its start after a tone change; at
// −10 dB, 20 wpm, three each way heard more frames too).
constexpr int TrackRowsEachSide = 3;
// Chains decoded at once: the beacon beside a louder station and its image, say.
constexpr std::size_t MaxChains = 3;
// A chain started at a new tone begins this long before the tone was found: its "HI HI" may
// have begun before it stood out, and the noise must be known before the search begins.
constexpr double ChainLeadSeconds = 10;
// A chain whose tone has been missing this long is let go, unless it is in a frame (a frame
// keyed at another tone, the beacon gone); one too that has come within SameToneHz of
// another chain's tone. To make room for a new tone, a chain missing for a second will do.
constexpr int IdleRows = 120; // 15 s
constexpr int MakeRoomRows = 8;
// A chain that has heard no frame this long after its start may make room for the
// strongest keyed tone even while its own tone is there.
constexpr double ChainProvenSeconds = 10;
constexpr double SameToneHz = 20;
// The search in every keyer's timing finds a keyer off the textbook's timing in the first
// frames; in noise with other stations keying it costs nine tenths of the decoding (200 s of
// CPU an hour with three chains). It runs for this long from the start while no frame has
// been heard, and again for this long once frames have not been heard for a while (a
// keyer's timing can change between passes); while frames are heard, their keying is known
// and every chain searches for it and the textbook's.
constexpr double TimingSearchSeconds = 300;
constexpr double FramesMissedSeconds = 180;
// Two frames that begin this close are one frame heard by two chains.
constexpr double SameFrameSeconds = 1.0;

} // namespace

BeaconPipeline::BeaconPipeline(double sampleRateHz)
    : rateHz(sampleRateHz), clicks(sampleRateHz), steadyTones(sampleRateHz), dropouts(sampleRateHz),
      heardSpectrum(sampleRateHz, LowestToneHz, HighestToneHz),
      steadyFinder(heardSpectrum.firstBin(), heardSpectrum.binHz(), TrackRowsEachSide),
      spectrum(sampleRateHz, LowestToneHz, HighestToneHz),
      scout(spectrum.firstBin(), spectrum.binHz(), TrackRowsEachSide)
{
    dropouts.setDropoutHandler([this](std::int64_t fromSample, std::int64_t toSample) {
        for (const auto& chain : chains) {
            chain->markLost(fromSample, toSample);
        }
    });
    heardSpectrum.setRowHandler([this](std::span<const float> powers, double centreSample) {
        steadyFinder.pushRow(powers, centreSample);
    });
    spectrum.setRowHandler([this](std::span<const float> powers, double centreSample) {
        scout.pushRow(powers, centreSample);
        recentRows.emplace_back(std::vector<float>(powers.begin(), powers.end()), centreSample);
        while (recentRows.front().second < centreSample - ChainLeadSeconds * rateHz) {
            recentRows.pop_front();
        }
        for (const auto& chain : chains) {
            chain->pushRow(powers, centreSample);
        }
    });
}

void BeaconPipeline::startChain(double toneHz)
{
    // The chain's audio starts on a block of the downconverter, a few seconds back.
    const std::int64_t block = Downconverter::SamplesPerOutput(rateHz);
    const std::int64_t earliest = samplesPushed - std::int64_t(recentAudio.size());
    const std::int64_t first = (earliest + block - 1) / block * block;
    // The keying of the last frame any chain mostly heard: the beacon keeps its speed and
    // timing when it (or the operator) moves its tone.
    std::optional<FrameDecoder::KeyingHeard> latest;
    for (const auto& chain : chains) {
        const auto heard = chain->keyingHeard();
        if (heard && (!latest || heard->frameEnd > latest->frameEnd)) {
            latest = heard;
        }
    }
    chains.push_back(std::make_unique<ToneChain>(rateHz, spectrum.firstBin(), spectrum.binHz(),
                                                 TrackRowsEachSide, first, toneHz));
    ToneChain& chain = *chains.back();
    chain.setFrameHandler([this](const HeardFrame& frame) { handOn(frame); });
    if (latest) {
        chain.assumeKeyingHeard(*latest);
    }
    if (pinnedHz) {
        chain.tracker().pinTone(pinnedHz);
    } else {
        chain.tracker().anchorTo(toneHz);
    }
    for (const auto& [powers, centre] : recentRows) {
        if (centre >= double(first)) {
            chain.pushRow(powers, centre);
        }
    }
    const std::vector<float> lead(recentAudio.begin() + std::ptrdiff_t(first - earliest),
                                  recentAudio.end());
    chain.pushAudio(lead);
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
    // The steady tones are found in the audio as heard and taken out of what the tracks and
    // the decisions see; a tone found in these spectra is taken out from the next block on.
    keyedOnly = blanked;
    steadyTones.process(keyedOnly);
    for (const auto& chain : chains) {
        chain->pushAudio(keyedOnly);
    }
    recentAudio.insert(recentAudio.end(), keyedOnly.begin(), keyedOnly.end());
    const auto kept = std::size_t(ChainLeadSeconds * rateHz);
    if (recentAudio.size() > kept) {
        recentAudio.erase(recentAudio.begin(),
                          recentAudio.begin() + std::ptrdiff_t(recentAudio.size() - kept));
    }
    heardSpectrum.push(blanked);
    for (const double toneHz : steadyFinder.steadyTonesHz()) {
        steadyTones.offer(toneHz);
    }
    spectrum.push(keyedOnly);
    startChainsAtNewTones();
    const double sinceFrame = secondsPushed() - lastFrameEndSeconds;
    const bool searchTimings = lastFrameEndSeconds > 0
                                   ? sinceFrame >= FramesMissedSeconds &&
                                         sinceFrame < FramesMissedSeconds + TimingSearchSeconds
                                   : sinceFrame < TimingSearchSeconds;
    for (const auto& chain : chains) {
        chain->allowTimingSearch(searchTimings);
        chain->process();
    }
    retireIdleChains();
}

void BeaconPipeline::startChainsAtNewTones()
{
    if (pinnedHz) {
        if (std::none_of(chains.begin(), chains.end(),
                         [](const auto& chain) { return chain->tracker().pinned(); })) {
            startChain(*pinnedHz);
        }
        return;
    }
    // The tone the scout follows (the strongest keyed, however weak), then every other that
    // stands well out of the noise: weaker ones would start chains on noise peaks.
    std::vector<double> candidates;
    if (scout.present()) {
        candidates.push_back(scout.currentToneHz());
    }
    const std::vector<double>& peaks = scout.keyedPeaksHz();
    candidates.insert(candidates.end(), peaks.begin(), peaks.end());
    for (const double toneHz : candidates) {
        const bool decoded = std::any_of(chains.begin(), chains.end(), [&](const auto& chain) {
            return std::abs(chain->toneHz() - toneHz) < 2 * SameToneHz;
        });
        if (decoded) {
            continue;
        }
        if (chains.size() >= MaxChains) {
            // The chain missing longest makes room, if one is missing at all.
            auto idlest =
                std::max_element(chains.begin(), chains.end(), [](const auto& a, const auto& b) {
                    return (a->inFrame() ? -1 : a->absentRows()) <
                           (b->inFrame() ? -1 : b->absentRows());
                });
            if ((*idlest)->inFrame() || (*idlest)->absentRows() < MakeRoomRows) {
                // The strongest keyed tone is the beacon's likeliest: a chain that has heard
                // no frame in its first seconds makes room for it, though its tone is there
                // (a hum harmonic or a birdie that the steady tones' test missed, which held
                // every chain while the beacon's tone moved and its next frames went by).
                const bool strongestKeyed = scout.present() && toneHz == candidates.front();
                idlest = std::find_if(chains.begin(), chains.end(), [this](const auto& chain) {
                    return !chain->inFrame() && !chain->heardAFrame() &&
                           double(samplesPushed - chain->firstSample()) / rateHz >=
                               ChainLeadSeconds + ChainProvenSeconds;
                });
                if (!strongestKeyed || idlest == chains.end()) {
                    return;
                }
            }
            chains.erase(idlest);
        }
        startChain(toneHz);
    }
}

void BeaconPipeline::retireIdleChains()
{
    // Two chains at one tone: the one that has moved further from where it began (onto this
    // tone from the spread of it) goes, unless it is in a frame and the other is not.
    for (std::size_t k = 0; k < chains.size(); ++k) {
        for (std::size_t j = k + 1; j < chains.size(); ++j) {
            ToneChain& a = *chains[k];
            ToneChain& b = *chains[j];
            if (std::abs(a.toneHz() - b.toneHz()) >= SameToneHz) {
                continue;
            }
            const bool aGoes = a.inFrame() != b.inFrame() ? b.inFrame() : a.movedHz() > b.movedHz();
            const std::size_t gone = aGoes ? k : j;
            if (!chains[gone]->inFrame()) {
                chains.erase(chains.begin() + std::ptrdiff_t(gone));
                return;
            }
        }
    }
    // A chain is let go without finishing: whatever its search would find in the audio it
    // has is cut short.
    std::erase_if(chains, [this](const auto& chain) {
        const bool pinnedThere = chain->tracker().pinned() && pinnedHz;
        const bool idle =
            chain->absentRows() > IdleRows || (chain->tracker().pinned() && !pinnedHz);
        return !chain->inFrame() && !pinnedThere && idle;
    });
}

void BeaconPipeline::handOn(const HeardFrame& frame)
{
    const bool written =
        std::any_of(recentFrameStarts.begin(), recentFrameStarts.end(), [&](double start) {
            return std::abs(start - frame.startSeconds) < SameFrameSeconds;
        });
    if (written) {
        return;
    }
    recentFrameStarts.push_back(frame.startSeconds);
    lastFrameEndSeconds = std::max(lastFrameEndSeconds, frame.endSeconds);
    lastHeard.wordsPerMinute = frame.wordsPerMinute;
    lastHeard.snrDb2500 = frame.snrDb2500;
    while (recentFrameStarts.size() > 16) {
        recentFrameStarts.pop_front();
    }
    if (frameHandler) {
        frameHandler(frame);
    }
}

void BeaconPipeline::finish()
{
    if (finished) {
        return;
    }
    finished = true;
    for (const auto& chain : chains) {
        chain->finish();
    }
}

void BeaconPipeline::pinTone(std::optional<double> toneHz)
{
    if (toneHz == pinnedHz) {
        return;
    }
    pinnedHz = toneHz;
    // The chains in a frame finish it; the others stop here.
    std::erase_if(chains, [](const auto& chain) { return !chain->inFrame(); });
}

BeaconDecoder::Status BeaconPipeline::status() const
{
    // The chain deciding a frame, the furthest on; else the scout's view of the strongest tone.
    const ToneChain* shown = nullptr;
    for (const auto& chain : chains) {
        if (chain->inFrame() && (!shown || chain->groupsDecided() > shown->groupsDecided())) {
            shown = chain.get();
        }
    }
    if (shown) {
        return shown->status();
    }
    // Between frames: where the strongest keyed tone is, and how the last frame was heard.
    BeaconDecoder::Status status = lastHeard;
    status.toneHz = scout.currentToneHz();
    status.tracking = false;
    return status;
}
