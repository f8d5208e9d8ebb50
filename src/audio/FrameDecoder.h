// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FrameSync.h"
#include "GroupDecision.h"
#include "HeardFrame.h"
#include "KeyingEvidence.h"
#include "KeyingTimingLearner.h"

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The frame grammar over the downconverted audio: searches for "HI HI" and the first row
// digit, then decides the 24 groups one after the other as their audio arrives, following
// the keying's timing, and hands each frame on as it ends.
class FrameDecoder {
public:
    explicit FrameDecoder(double sampleRateHz);
    void setFrameHandler(std::function<void(const HeardFrame&)> handler)
    {
        frameHandler = std::move(handler);
    }
    // Each sample with the share of the tone's mirror in it (see Downconverter).
    void push(std::span<const std::complex<float>> samples,
              std::span<const std::complex<float>> mirrorShares);
    // Samples [from, to) carry no audio: no digit keyed across them is heard.
    void markLost(std::int64_t from, std::int64_t to) { evidence.markLost(from, to); }
    void finish();

    bool inFrame() const { return state == State::Frame; }
    int groupsDecided() const { return group; }
    double wordsPerMinute() const { return lastWpm; }
    double snrDb2500() const { return lastSnrDb; }

    // What the last frame mostly heard showed of the keying, and where the last frame ended
    // (in this decoder's samples): a decoder started at another tone begins with it, as this
    // one would after that frame (searching at its speed and timing first).
    struct KeyingHeard {
        KeyingTiming timing;
        double unitSamples = 0;
        std::int64_t frameEnd = 0;
    };
    std::optional<KeyingHeard> keyingHeard() const;
    void assumeKeyingHeard(const KeyingHeard& heard);
    // Whether the search, until a frame is heard, also tries every keyer's timing (nine
    // tenths of the search's cost in noise with other stations keying).
    void allowTimingSearch(bool allowed) { timingSearchAllowed = allowed; }

private:
    enum class State { Search, Frame };
    void run(bool atEnd);
    bool search(bool atEnd);
    // Begins deciding the frame found at match, its groups keyed in keying.
    void startFrame(const SyncMatch& match, const KeyingTiming& keying);
    bool decideNextGroup(bool atEnd);
    bool seenPastEnd(const GroupQuestion& question, const GroupDecision& decision) const;
    double lastGroupTailUnits() const; // the dits heard after the last group before it is decided
    // The row digit keyed after a decided group is the one the grammar asked for, and not
    // the next row's, by the margin.
    bool nextRowShown(int decided) const;
    // Groups first to last, each placed, show a change of row where the grammar has it.
    bool rowChangeSeenIn(int first, int last) const;
    void placeNextGroup(const std::vector<double>& starts,
                        const std::vector<GroupDecision>& decisions, std::size_t chosen,
                        bool groupPlaced);
    void endFrame();
    bool heardLately() const; // a frame mostly heard ended not long before the search
    std::vector<double> searchUnits() const;
    double snrDb(double ditSnr, double unitSamples) const;

    double rateHz;
    KeyingEvidence evidence;
    State state = State::Search;
    std::int64_t cursor = 0; // where the search goes on
    std::int64_t lastFrameEnd = -1;
    double lastUnitSamples = 0;
    // The beacon's keying as the last frame mostly heard showed it: the textbook's until then.
    KeyingTiming learntTiming;
    bool timingSearchAllowed = true;
    KeyingTiming timing; // the frame being decided
    KeyingTimingLearner timingLearner;
    SyncMatch frameSync;        // where the frame being decided was found
    KeyingTiming timingAtStart; // the timing its first groups were decided in
    bool decidedAgain = false;  // its first groups were decided again in the timing learnt

    // The frame being decided.
    HeardFrame frame;
    std::array<double, 72> digitDoubt{}; // each heard digit's chance of being wrong
    std::array<double, 24> groupSnrs{};  // each decided group's key-down energy over the noise
    bool lastGroupAsked = false;         // the last group was asked once with its whole value heard
    std::int64_t syncSample = 0;
    int group = 0;
    double unitSamples = 0;
    double ditSnr = 1;
    // Each decided key-down dit's energy over the noise alone, less 1: its tone's strength.
    std::vector<double> keyDownStrengths;
    int rowsRight = 0;
    int rowsWrongInRow = 0;
    // A row digit the audio clearly contradicts where the group's place was sure: the frame
    // is numbered wrongly (a start a group or more off), and none of its digits is kept.
    bool numberingContradicted = false;
    // How much better each group's row fits than any other, where its place was sure and its
    // row digit showed key down (zero elsewhere).
    std::array<double, 24> rowMargins{};
    // Each group's place was sure and its row fits there; the last group's row was heard.
    std::array<bool, 24> placed{};
    // Every digit of the last group decided showed key down.
    bool lastGroupKeyedThrough = false;
    // Each group's row digit was shown by the audio at a sure place.
    std::array<bool, 24> rowSeen{};
    // Where each decided group began and ended (in samples), and the dit then.
    std::array<double, 24> groupStarts{};
    std::array<double, 24> groupEnds{};
    std::array<double, 24> groupUnits{};
    // Each group as it was asked, to be asked again.
    std::array<GroupQuestion, 24> asked{};
    // Where the next group may begin, the likeliest first: one place while the timing is
    // sure; after a group whose length or place the audio did not settle (a fade, a burst),
    // every place its plausible lengths lead to, until a later group settles it.
    std::vector<double> nextStarts;
    double lastEnd = 0;

    double lastWpm = 0;
    double lastSnrDb = 0;
    std::function<void(const HeardFrame&)> frameHandler;
};
