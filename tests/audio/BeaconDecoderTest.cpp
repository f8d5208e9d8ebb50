// SPDX-License-Identifier: GPL-3.0-or-later
// The whole decoder on synthetic passes: what it hears, and what it refuses to guess.

#include "AudioTestKit.h"
#include "audio/MorseCode.h"

#include <cmath>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> CompleteLines(const std::vector<HeardFrame>& frames)
{
    std::vector<std::string> lines;
    for (const HeardFrame& frame : frames) {
        if (frame.isComplete()) {
            lines.push_back(HeardLine(frame));
        }
    }
    return lines;
}

std::vector<std::string> KeyedLines(const BeaconSynth& synth)
{
    std::vector<std::string> lines;
    for (const SynthFrame& frame : synth.frames()) {
        lines.push_back(frame.line());
    }
    return lines;
}

TEST(BeaconDecoder, HearsEveryFrameOfCleanAndModestlyNoisyPasses)
{
    const struct Case {
        const char* name;
        double rateHz;
        double wpm;
        std::optional<double> toneHz;
        std::optional<double> snrDb;
        bool fading;
        bool sweep;
        double maxPauseSeconds;
    } cases[] = {
        {"30 wpm, low tone", 8000, 30, 300, {}, false, false, 1},
        {"30 wpm, high tone", 8000, 30, 2500, {}, false, false, 1},
        {"20 wpm at 48 kHz", 48000, 20, 1200, {}, false, false, 1},
        {"12 wpm at 11025 Hz", 11025, 12, 700, {}, false, false, 1},
        {"30 wpm, tone per frame at random", 8000, 30, {}, 10.0, false, false, 1},
        {"30 wpm, back to back, tone per frame", 8000, 30, {}, 10.0, false, false, 0},
        {"drift of 20 Hz/s", 8000, 30, {}, 10.0, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconSynthOptions options;
        options.rateHz = c.rateHz;
        options.wordsPerMinute = c.wpm;
        options.toneHz = c.toneHz;
        options.snrDb2500 = c.snrDb;
        options.fading = c.fading;
        options.sweep = c.sweep;
        options.maxPauseSeconds = c.maxPauseSeconds;
        options.frames = c.wpm >= 20 ? 2 : 1;
        options.seed = 11;
        BeaconSynth synth(options);
        const std::vector<HeardFrame> heard = DecodeSamples(synth.renderAll(), c.rateHz);
        EXPECT_EQ(CompleteLines(heard), KeyedLines(synth));
        for (const HeardFrame& frame : heard) {
            EXPECT_NEAR(frame.wordsPerMinute, c.wpm, 0.07 * c.wpm);
        }
        if (!heard.empty() && c.toneHz && !c.sweep) {
            EXPECT_NEAR(heard.front().toneHz, *c.toneHz, 5);
        }
        if (!heard.empty()) {
            EXPECT_NEAR(heard.front().startSeconds, synth.frames().front().startSeconds, 0.05);
        }
    }
}

// A keyer whose dahs and gaps are not the textbook's (3, 3 and 7 dits): the timing is learnt
// from "HI HI" and the groups. With the textbook's timing assumed, none of these is heard.
TEST(BeaconDecoder, HearsAKeyerOffTheTextbooksTiming)
{
    const struct Case {
        double dahUnits;
        double letterGapUnits;
        double wordGapUnits;
    } cases[] = {{2.5, 2, 12}, {3, 4, 8}, {3.3, 2.5, 9}, {3.4, 4.5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dah " << c.dahUnits << ", letter gap "
                                        << c.letterGapUnits << ", word gap " << c.wordGapUnits);
        BeaconSynthOptions options;
        options.wordsPerMinute = 20;
        options.snrDb2500 = 10;
        options.dahUnits = c.dahUnits;
        options.letterGapUnits = c.letterGapUnits;
        options.wordGapUnits = c.wordGapUnits;
        options.seed = 11;
        BeaconSynth synth(options);
        EXPECT_EQ(CompleteLines(DecodeSamples(synth.renderAll(), options.rateHz)),
                  KeyedLines(synth));
    }
}

// The first frames of a recording from a keyer close to the textbook's timing, with a strong
// tone: "HI HI" shows a dit a few percent off, the timing learnt in it puts a digit's last
// elements a quarter of a dit off, and frames were lost (one of six) or read with a digit as
// its mirror. Every frame line is one keyed, and at most one frame is lost.
TEST(BeaconDecoder, WritesNoWrongFrameLineFromAKeyerNearTheTextbooksTiming)
{
    for (const std::uint64_t seed : {8810u, 9211u}) {
        SCOPED_TRACE(seed);
        BeaconSynthOptions options;
        options.wordsPerMinute = 20;
        options.snrDb2500 = 0;
        options.frames = 6;
        options.dahUnits = 3.1;
        options.letterGapUnits = 3.63;
        options.wordGapUnits = 7.38;
        options.seed = seed;
        BeaconSynth synth(options);
        const std::vector<std::string> keyed = KeyedLines(synth);
        const std::vector<std::string> heard =
            CompleteLines(DecodeSamples(synth.renderAll(), options.rateHz));
        for (const std::string& line : heard) {
            EXPECT_NE(std::find(keyed.begin(), keyed.end(), line), keyed.end()) << line;
        }
        EXPECT_GE(heard.size() + 1, keyed.size());
    }
}

// A steady carrier 10 dB over the beacon beside it is taken out before the keying is weighed
// (left in, it counted as noise and nothing was heard). It is found within five seconds: a
// frame keyed before then may be lost, and the search must not lose the next one with it.
TEST(BeaconDecoder, HearsTheBeaconBesideACarrierTenDbStronger)
{
    const struct Case {
        double snrDb;
        double offsetHz;
        double leadSeconds;
        std::size_t lostAtMost; // frames keyed before the carrier is found
    } cases[] = {{0, 60, 6, 0}, {0, -140, 6, 0}, {-6, 90, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.snrDb << " dB, the carrier " << c.offsetHz << " Hz from the beacon");
        BeaconSynthOptions options;
        options.wordsPerMinute = 20;
        options.toneHz = 900;
        options.snrDb2500 = c.snrDb;
        options.frames = 2;
        options.carrierDb = 10;
        options.carrierOffsetHz = c.offsetHz;
        options.leadSeconds = c.leadSeconds;
        options.seed = 21;
        BeaconSynth synth(options);
        const std::vector<std::string> keyed = KeyedLines(synth);
        const std::vector<std::string> heard =
            CompleteLines(DecodeSamples(synth.renderAll(), options.rateHz));
        ASSERT_GE(heard.size(), keyed.size() - c.lostAtMost);
        EXPECT_TRUE(std::equal(heard.rbegin(), heard.rend(), keyed.rbegin()));
    }
}

// Hum harmonics that the steady tones' test misses now and then stand out as keyed tones and
// are given decoders of their own; they must not hold every decoder when the beacon's tone
// moves between frames (here each frame at a tone of its own: 825, 654 and 1464 Hz).
TEST(BeaconDecoder, FollowsTheBeaconToANewToneUnderHum)
{
    BeaconSynthOptions options;
    options.wordsPerMinute = 20;
    options.snrDb2500 = 0;
    options.frames = 3;
    options.humDb = 10;
    options.seed = 9950;
    BeaconSynth synth(options);
    EXPECT_EQ(CompleteLines(DecodeSamples(synth.renderAll(), options.rateHz)), KeyedLines(synth));
}

// Another station keying beside the beacon, as strong or stronger, has a decoder of its own:
// it no longer takes the beacon's away. And the beacon heard at two tones at once (as a
// receiver's image gives it) is written once.
TEST(BeaconDecoder, HearsTheBeaconBesideALouderStationAndWritesEachFrameOnce)
{
    const struct Case {
        double neighbourDb;
        double offsetHz;
    } cases[] = {{0, 150}, {6, -300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a station " << c.neighbourDb << " dB over the beacon, "
                                        << c.offsetHz << " Hz from it");
        BeaconSynthOptions options;
        options.wordsPerMinute = 30;
        options.toneHz = 900;
        options.snrDb2500 = 0;
        options.frames = 1;
        options.neighbourDb = c.neighbourDb;
        options.neighbourOffsetHz = c.offsetHz;
        options.seed = 23;
        BeaconSynth synth(options);
        EXPECT_EQ(CompleteLines(DecodeSamples(synth.renderAll(), options.rateHz)),
                  KeyedLines(synth));
    }
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.toneHz = 700;
    options.frames = 1;
    options.seed = 24;
    BeaconSynth beacon(options);
    std::vector<float> samples = beacon.renderAll();
    options.toneHz = 1500;
    options.snrDb2500 = 5;
    BeaconSynth image(options);
    const std::vector<float> imaged = image.renderAll();
    for (std::size_t i = 0; i < samples.size() && i < imaged.size(); ++i) {
        samples[i] += imaged[i];
    }
    EXPECT_EQ(CompleteLines(DecodeSamples(samples, options.rateHz)), KeyedLines(beacon));
}

// The SNR written in the log is the synthesiser's (tone power over the noise in 2500 Hz),
// under fades the unfaded level: measured by bench_beacon over 100 frames a figure, it is
// within 0.5 dB from -12 to +20 dB and within 0.7 dB of the peaks of the fades; a dB is left
// for the one frame heard here.
TEST(BeaconDecoder, WritesTheBeaconsSnrAtThePeaksOfItsFades)
{
    const struct Case {
        const char* name;
        double snrDb;
        std::optional<double> toneHz;
        bool fading;
        double spinFadeDepthDb;
    } cases[] = {
        {"deep in the noise", -12, {}, false, 0},
        {"-6 dB", -6, {}, false, 0},
        {"0 dB", 0, {}, false, 0},
        {"10 dB", 10, {}, false, 0},
        // The tone's mirror at twice a low tone is in the samples.
        {"20 dB, low tone", 20, 330, false, 0},
        {"fades of 10 dB every 8 s", 10, {}, true, 0},
        {"spin fades of 12 dB every 5 s", 10, {}, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconSynthOptions options;
        options.wordsPerMinute = c.snrDb < -10 ? 20 : 30;
        options.frames = 1;
        options.toneHz = c.toneHz;
        options.snrDb2500 = c.snrDb;
        options.fading = c.fading;
        options.spinFadeDepthDb = c.spinFadeDepthDb;
        options.spinFadePeriodSeconds = 5;
        options.seed = 11;
        BeaconSynth synth(options);
        const std::vector<HeardFrame> heard = DecodeSamples(synth.renderAll(), options.rateHz);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_NEAR(heard.front().snrDb2500, c.snrDb, 1.0);
    }
}

// Fading by 10 dB within a group defeats the one key-down strength a group is decided
// with: the frames come out as comment lines with their faded groups in doubt (never
// wrong). Enabled again once the decision follows the strength inside a group.
TEST(BeaconDecoder, HearsEveryFrameThroughFading)
{
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.toneHz = 900;
    options.snrDb2500 = 10;
    options.fading = true;
    options.frames = 2;
    options.seed = 11;
    BeaconSynth synth(options);
    EXPECT_EQ(CompleteLines(DecodeSamples(synth.renderAll(), options.rateHz)), KeyedLines(synth));
}

TEST(BeaconDecoder, WritesOnlyTheDigitsItHeardWhenTheAudioIsCut)
{
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.toneHz = 800;
    options.frames = 2;
    options.seed = 5;
    BeaconSynth synth(options);
    const std::vector<float> samples = synth.renderAll();
    const auto& keyed = synth.frames();
    const auto sampleAt = [&](double seconds) {
        return std::ptrdiff_t(seconds * options.rateHz);
    };

    // The recording ends in the middle of the second frame.
    const double cutSeconds = (keyed[1].startSeconds + keyed[1].endSeconds) / 2;
    const std::vector<float> endCut(samples.begin(), samples.begin() + sampleAt(cutSeconds));
    const std::vector<HeardFrame> heard = DecodeSamples(endCut, options.rateHz);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(HeardLine(heard[0]), keyed[0].line());
    EXPECT_FALSE(heard[1].isComplete());
    const std::string part = HeardLine(heard[1]);
    const std::string whole = keyed[1].line();
    for (std::size_t i = 0; i < part.size(); ++i) {
        ASSERT_TRUE(part[i] == '?' || part[i] == whole[i]) << part << "\n" << whole;
    }
    EXPECT_EQ(part.substr(0, 18), whole.substr(0, 18)) << "the first groups were heard";
    EXPECT_EQ(part.substr(part.size() - 3), "???");

    // The recording starts after the first frame's "HI HI": no line claims that frame.
    const std::vector<float> startCut(samples.begin() + sampleAt(keyed[0].startSeconds + 5),
                                      samples.end());
    const std::vector<HeardFrame> later = DecodeSamples(startCut, options.rateHz);
    EXPECT_EQ(CompleteLines(later), std::vector<std::string>{keyed[1].line()});
}

// A digit keyed as silence (as deep in a fade) is left out of the frame line; the frame's
// partial line keeps every other value, and a value with a digit lost stays unknown.
TEST(BeaconDecoder, LeavesADigitInDoubtOutOfTheFrameLine)
{
    const struct Case {
        const char* name;
        int digit;
        std::optional<bool> valueKnown; // none: either, as the row's fit there decides
        // The last group has no next group to confirm its place: only key down in each of
        // its digits does (placed a digit late, it reads the keyed last two digits).
        bool lastGroupKept;
    } cases[] = {{"a row digit", 39, {}, true},
                 {"a middle digit", 31, false, true},
                 {"the last digit", 71, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconSynthOptions options;
        options.wordsPerMinute = 30;
        options.toneHz = 1500;
        options.frames = 1;
        options.snrDb2500 = 10;
        options.mutedDigits = {{0, c.digit}};
        options.seed = 21;
        BeaconSynth synth(options);
        const std::vector<HeardFrame> heard = DecodeSamples(synth.renderAll(), options.rateHz);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_FALSE(heard[0].isComplete());
        EXPECT_EQ(heard[0].digits[std::size_t(c.digit)], -1);
        // Every digit it does give is the one keyed.
        const std::string part = HeardLine(heard[0]);
        const std::string whole = synth.frames()[0].line();
        for (std::size_t i = 0; i < part.size(); ++i) {
            EXPECT_TRUE(part[i] == '?' || part[i] == whole[i]) << part << "\n" << whole;
        }
        HeardFrame partial = heard[0];
        partial.digits = partial.partialDigits;
        const std::string partialLine = HeardLine(partial);
        int valuesKnown = 0;
        for (int g = 0; g < 24; ++g) {
            const std::size_t tens = std::size_t(6 + 4 * g + 1);
            const bool known = partialLine[tens] != '?' && partialLine[tens + 1] != '?';
            valuesKnown += known ? 1 : 0;
            if (known) {
                EXPECT_EQ(partialLine.substr(tens, 2), whole.substr(tens, 2)) << g;
            }
        }
        EXPECT_EQ(partialLine[std::size_t(6 + 4 * (c.digit / 3) + c.digit % 3)] != '?' ||
                      c.digit % 3 == 0,
                  c.digit % 3 == 0)
            << partialLine;
        const std::size_t mutedTens = std::size_t(6 + 4 * (c.digit / 3) + 1);
        if (c.valueKnown) {
            EXPECT_EQ(partialLine[mutedTens] != '?' && partialLine[mutedTens + 1] != '?',
                      *c.valueKnown)
                << partialLine;
        }
        EXPECT_GE(valuesKnown, 22) << partialLine;
        const std::size_t lastGroup = 6 + 4 * 23;
        EXPECT_EQ(partialLine.substr(lastGroup, 3),
                  c.lastGroupKept ? whole.substr(lastGroup, 3) : "???")
            << partialLine;
    }
}

// Near the depth limit under fades of 10 dB, no digit written may differ from the one keyed,
// in a frame line, a comment line or a partial frame line. A frame heard in part writes its
// digits twice, and both lines give the same: a digit sure only as one of the frame's 48 is
// not sure on its own. (After a group whose length a fade left open, every length it may
// have had is weighed for the next group's place.)
TEST(BeaconDecoder, WritesNoDigitThatWasNotKeyedUnderFades)
{
    for (const std::uint64_t seed : {2, 5}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BeaconSynthOptions options;
        options.wordsPerMinute = 30;
        options.frames = 20;
        options.snrDb2500 = -6;
        options.fading = true;
        options.seed = seed;
        BeaconSynth synth(options);
        int inPart = 0;
        for (const HeardFrame& frame : DecodeSamples(synth.renderAll(), options.rateHz)) {
            const auto keyed = std::find_if(
                synth.frames().begin(), synth.frames().end(), [&](const SynthFrame& f) {
                    return std::abs(f.startSeconds - frame.startSeconds) < 0.1;
                });
            ASSERT_NE(keyed, synth.frames().end()) << HeardLine(frame);
            HeardFrame partial = frame;
            partial.digits = frame.partialDigits;
            if (!frame.isComplete()) {
                ++inPart;
                EXPECT_EQ(HeardLine(frame), HeardLine(partial));
            }
            for (const std::string& line : {HeardLine(frame), HeardLine(partial)}) {
                for (std::size_t i = 0; i < line.size(); ++i) {
                    EXPECT_TRUE(line[i] == '?' || line[i] == keyed->line()[i]) << line << "\n"
                                                                               << keyed->line();
                }
            }
        }
        EXPECT_GT(inPart, 0);
    }
}

TEST(BeaconDecoder, HearsNoFrameInNoiseAndOtherStations)
{
    const struct Case {
        const char* name;
        int others;
        std::optional<double> snrDb;
    } cases[] = {{"white noise", 0, -5.0}, {"stations keying HI HI and numbers", 4, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconSynthOptions options;
        options.frames = 0;
        options.durationSeconds = 60;
        options.otherStations = c.others;
        options.snrDb2500 = c.snrDb;
        options.seed = 31;
        BeaconSynth synth(options);
        const std::vector<HeardFrame> heard = DecodeSamples(synth.renderAll(), options.rateHz);
        EXPECT_TRUE(CompleteLines(heard).empty());
    }
}

// A recording joined from two, or a beacon keyed again from its start, after a frame's first
// group: the start that led nowhere must give way within a few groups, or the next frame,
// whose "HI HI" lies inside it, is lost.
TEST(BeaconDecoder, FindsTheFrameThatFollowsAStartThatLedNowhere)
{
    for (const std::uint64_t seed : {3, 4, 5}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BeaconSynthOptions options;
        options.wordsPerMinute = 30;
        options.toneHz = 700;
        options.frames = 2;
        options.snrDb2500 = 10;
        options.seed = seed;
        BeaconSynth synth(options);
        const std::vector<float> samples = synth.renderAll();
        const SynthFrame& cut = synth.frames()[0];
        const SynthFrame& next = synth.frames()[1];
        std::vector<KeyDown> keying;
        const int keptUnits = AppendKeying("HI HI " + cut.line().substr(6, 3), 0, keying);
        const double keptSeconds =
            cut.startSeconds + (keptUnits + WordGapUnits) * 1.2 / cut.wordsPerMinute;
        std::vector<float> joined(samples.begin(),
                                  samples.begin() + std::ptrdiff_t(keptSeconds * options.rateHz));
        joined.insert(joined.end(),
                      samples.begin() + std::ptrdiff_t(next.startSeconds * options.rateHz),
                      samples.end());
        EXPECT_EQ(CompleteLines(DecodeSamples(joined, options.rateHz)),
                  std::vector<std::string>{next.line()});
    }
}

void ExpectNothingWritten(const BeaconSynthOptions& options)
{
    BeaconSynth synth(options);
    for (const HeardFrame& frame : DecodeSamples(synth.renderAll(), options.rateHz)) {
        HeardFrame partial = frame;
        partial.digits = frame.partialDigits;
        ADD_FAILURE() << "written: " << HeardLine(frame) << "\npartial: " << HeardLine(partial);
    }
}

// A start found a group or more late (its "HI HI" lost, and another pattern taken for it)
// reads real groups under the wrong numbers, and its first groups still show row 1. Keyed
// here as frames that lack their first groups: nothing of such a frame may reach the log,
// neither digits under shifted group numbers nor a comment line of 72 "?".
TEST(BeaconDecoder, WritesNothingForAFrameNumberedAGroupOff)
{
    const std::array<int, 24> whole = {112, 123, 134, 145, 256, 267, 278, 289, 390, 301, 312, 323,
                                       434, 445, 456, 467, 578, 589, 590, 501, 612, 623, 634, 650};
    for (const int missing : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(missing) + " groups missing");
        BeaconSynthOptions options;
        options.wordsPerMinute = 30;
        options.toneHz = 1100;
        options.frames = 1;
        options.snrDb2500 = 10;
        std::array<int, 24> groups{};
        groups.fill(650);
        std::copy(whole.begin() + missing, whole.end(), groups.begin());
        options.groups = {groups};
        options.seed = 17;
        ExpectNothingWritten(options);
    }
    // Deep in fades a group may bend its length by a dit and a gap to let the row asked
    // after it fit, and the rows then seem to confirm the wrong numbers.
    SCOPED_TRACE("one group missing, 0 dB, fades of 10 dB");
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.frames = 20;
    options.snrDb2500 = 0;
    options.fading = true;
    options.seed = 4;
    const BeaconSynth drawnFrames(options);
    for (const SynthFrame& drawn : drawnFrames.frames()) {
        std::array<int, 24> groups{};
        std::copy(drawn.groups.begin() + 1, drawn.groups.end(), groups.begin());
        groups.back() = 650;
        options.groups.push_back(groups);
    }
    ExpectNothingWritten(options);
}

// Another station keying on the beacon's tone right after its last element: a longer last
// digit would take that keying for its own elements, so the last group is in doubt, and no
// frame line or value may differ from what was keyed.
TEST(BeaconDecoder, WritesNoGuessWhenAStationKeysRightAfterTheFrame)
{
    for (const int gapUnits : {1, 2, 3}) {
        for (const std::uint64_t seed : {1, 2, 3}) {
            SCOPED_TRACE("a gap of " + std::to_string(gapUnits) + " dits, seed " +
                         std::to_string(seed));
            BeaconSynthOptions options;
            options.frames = 1;
            options.toneHz = 1000;
            options.snrDb2500 = 10;
            options.seed = seed;
            BeaconSynth synth(options);
            std::vector<float> samples = synth.renderAll();
            const SynthFrame& keyed = synth.frames().back();
            const double unitSeconds = 1.2 / keyed.wordsPerMinute;
            samples.resize(samples.size() + std::size_t(3 * options.rateHz));
            std::vector<KeyDown> station;
            AppendKeying("TEST", 0, station);
            const double from = keyed.endSeconds + gapUnits * unitSeconds;
            for (const KeyDown& element : station) {
                const auto first =
                    std::size_t((from + element.startUnit * unitSeconds) * options.rateHz);
                const auto last =
                    std::size_t((from + (element.startUnit + element.lengthUnits) * unitSeconds) *
                                options.rateHz);
                for (std::size_t i = first; i < last && i < samples.size(); ++i) {
                    samples[i] += float(
                        options.amplitude *
                        std::sin(2 * std::numbers::pi * 1000 * double(i) / options.rateHz + 0.3));
                }
            }
            for (const HeardFrame& frame : DecodeSamples(samples, options.rateHz)) {
                const std::string line = HeardLine(frame);
                if (frame.isComplete()) {
                    EXPECT_EQ(line, keyed.line());
                }
                HeardFrame partial = frame;
                partial.digits = frame.partialDigits;
                const std::string partialLine = HeardLine(partial);
                for (std::size_t i = 0; i < partialLine.size(); ++i) {
                    EXPECT_TRUE(partialLine[i] == '?' || partialLine[i] == keyed.line()[i])
                        << partialLine << "\n"
                        << keyed.line();
                }
            }
        }
    }
}

// A live listener sees each frame about a second after its last digit, in audio time: the
// last group is decided from the silence after it, not from the next frame's "HI HI".
TEST(BeaconDecoder, HandsEachFrameOnWithinASecondOfItsEnd)
{
    const struct Case {
        const char* name;
        double wpm;
        std::optional<double> snrDb;
    } cases[] = {
        {"8 wpm", 8, {}},
        {"20 wpm in noise", 20, 0.0},
        {"30 wpm", 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconSynthOptions options;
        options.wordsPerMinute = c.wpm;
        options.toneHz = 1000;
        options.snrDb2500 = c.snrDb;
        options.frames = c.wpm >= 20 ? 2 : 1;
        // The audio goes on well past the last frame, so nothing but the decoder's own
        // rule can end it early (a frame is about 1600 / wpm seconds).
        options.durationSeconds = options.frames * 1.2 * 1600 / c.wpm + 15;
        options.seed = 41;
        BeaconSynth synth(options);
        const std::vector<float> audio = synth.renderAll();

        BeaconDecoder decoder(options.rateHz);
        std::vector<std::pair<HeardFrame, double>> handed; // the frame, audio pushed by then
        decoder.setFrameHandler(
            [&](const HeardFrame& frame) { handed.emplace_back(frame, decoder.secondsPushed()); });
        const std::size_t block = std::size_t(0.05 * options.rateHz);
        for (std::size_t offset = 0; offset < audio.size(); offset += block) {
            decoder.push(std::span<const float>(audio).subspan(
                offset, std::min(block, audio.size() - offset)));
        }
        ASSERT_EQ(handed.size(), synth.frames().size());
        for (std::size_t i = 0; i < handed.size(); ++i) {
            const auto& [frame, pushedSeconds] = handed[i];
            const SynthFrame& keyed = synth.frames()[i];
            EXPECT_EQ(HeardLine(frame), keyed.line());
            EXPECT_NEAR(frame.endSeconds, keyed.endSeconds, 0.05);
            // The tone track's look-ahead (about half a second), then the word gap's silence,
            // 0.4 s at most.
            EXPECT_LE(pushedSeconds - keyed.endSeconds, 1.2);
        }
    }
}

TEST(BeaconDecoder, EndsAFrameInProgressAtFinish)
{
    BeaconSynthOptions options;
    options.wordsPerMinute = 30;
    options.toneHz = 600;
    options.frames = 1;
    options.seed = 2;
    BeaconSynth synth(options);
    std::vector<float> samples = synth.renderAll();
    samples.resize(samples.size() / 2);
    BeaconDecoder decoder(options.rateHz);
    int frames = 0;
    decoder.setFrameHandler([&frames](const HeardFrame&) { ++frames; });
    decoder.push(samples);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(decoder.status().tracking);
    EXPECT_NEAR(decoder.status().toneHz, 600, 5);
    decoder.finish();
    EXPECT_EQ(frames, 1);
    EXPECT_NEAR(decoder.secondsPushed(), double(samples.size()) / options.rateHz, 1e-9);
}

} // namespace
