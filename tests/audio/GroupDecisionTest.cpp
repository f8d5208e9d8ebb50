// SPDX-License-Identifier: GPL-3.0-or-later
// The soft decision of a group, on downconverted keying made here with a known answer.

#include "audio/GroupDecision.h"
#include "AudioTestKit.h"
#include "audio/MorseCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

constexpr double UnitSamples = 24; // 20 wpm at 400 samples a second

// Keying from sample 100 (a dit of UnitSamples), as RenderedKeying.
KeyingEvidence Rendered(const std::vector<std::pair<double, double>>& spans, double units,
                        double snr, unsigned seed)
{
    return RenderedKeying(spans, units, UnitSamples, snr, seed);
}

// Text keyed in the textbook's timing; stray holds further key down (another station's,
// say), in dits from the text's start.
KeyingEvidence Keyed(const std::string& text, double snr, unsigned seed,
                     const std::vector<KeyDown>& stray = {})
{
    std::vector<KeyDown> keying;
    const int units = AppendKeying(text, 0, keying);
    keying.insert(keying.end(), stray.begin(), stray.end());
    std::vector<std::pair<double, double>> spans;
    for (const KeyDown& element : keying) {
        spans.emplace_back(element.startUnit, element.startUnit + element.lengthUnits);
    }
    return Rendered(spans, units, snr, seed);
}

GroupQuestion Question(int nextRow)
{
    GroupQuestion question;
    question.startSample = 100;
    question.unitSamples = UnitSamples;
    question.maxShiftSamples = 4;
    question.snr = 10;
    question.nextRowDigit = nextRow;
    return question;
}

TEST(GroupDecision, DecidesEachDigitInEachPlace)
{
    for (int digit = 0; digit <= 9; ++digit) {
        const struct Case {
            std::string group;
        } cases[] = {{"1" + std::to_string(digit) + "0"},
                     {"40" + std::to_string(digit)},
                     {std::to_string(digit) + "55"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.group);
            // 14 dB in a dit is about −8 dB in 2500 Hz at 20 wpm. The next group follows
            // whole: a longer value that reaches into its keying must not gain from it.
            const KeyingEvidence evidence = Keyed(c.group + " 247", 25, unsigned(digit) * 7 + 1);
            const GroupDecision decision = DecideGroup(evidence, Question(2));
            EXPECT_EQ(decision.value, std::stoi(c.group));
            for (const double margin : decision.margins) {
                EXPECT_GT(margin, 7);
            }
            EXPECT_TRUE(decision.gapsQuiet);
            EXPECT_EQ(decision.shiftSamples, 0);
            // The noise level comes from the samples' second differences, which the keyed
            // tone does not reach: the estimate is unbiased, within the noise of 30-odd dits.
            EXPECT_GT(decision.snr, 20);
            EXPECT_LT(decision.snr, 32);
        }
    }
}

// Dahs and gaps off the textbook's move the elements of a group by up to several dits: in the
// keyer's own timing every value is decided as surely as the textbook's, and the mirror pairs
// (2 and 8, 3 and 7, 4 and 6), whose ends alone tell them apart, are not swapped.
TEST(GroupDecision, DecidesAValueInTheKeyersOwnTiming)
{
    const KeyingTiming timings[] = {{2.6, 3.6, 6}, {3.4, 2.4, 9.5}, {3.25, 4.5, 5.5}};
    for (const KeyingTiming& timing : timings) {
        for (const std::string_view group : {"182", "437", "600", "555"}) {
            SCOPED_TRACE(testing::Message()
                         << group << " in dah " << timing.dahUnits << ", gaps "
                         << timing.letterGapUnits << " and " << timing.wordGapUnits);
            std::string text(group);
            text += " 2";
            const auto spans = TimedKeying(text, timing);
            const KeyingEvidence evidence = Rendered(spans, spans.back().second, 25, 3);
            GroupQuestion question = Question(2);
            question.timing = timing;
            const GroupDecision decision = DecideGroup(evidence, question);
            EXPECT_EQ(decision.value, std::stoi(std::string(group)));
            for (const double margin : decision.margins) {
                EXPECT_GT(margin, 7);
            }
            EXPECT_TRUE(decision.gapsQuiet);
            // Within the grid's eighth of a dit (3 samples).
            EXPECT_LE(std::abs(decision.shiftSamples), 3);
            double units = 2 * timing.letterGapUnits;
            for (const char digit : group) {
                units += DigitUnits(digit - '0', timing);
            }
            EXPECT_NEAR(decision.units, units, 1e-9);
        }
    }
}

// A timing learnt from a frame is a few hundredths of a dit off the keyer's, and with a strong
// tone a window a quarter of a dit off its element weighs tens of nats. A digit that starts
// between two slots of the grid is placed from its exact place: rounded to a slot first and
// then each of its windows within it, the dits after a dah of 3.125 dits fell a quarter of a
// dit late, and "-...." lost to its mirror "....-" with confidence.
TEST(GroupDecision, PlacesEachDigitFromItsExactPlace)
{
    const KeyingTiming keyed{3.1, 3.63, 7.38};
    const KeyingTiming learnt{3.125, 3.625, 7.375};
    for (const std::string_view group : {"536", "306", "418", "664", "249"}) {
        SCOPED_TRACE(group);
        const auto spans = TimedKeying(std::string(group) + " 5", keyed);
        const KeyingEvidence evidence = Rendered(spans, spans.back().second, 130, 5);
        GroupQuestion question = Question(5);
        question.timing = learnt;
        question.snr = 130;
        const GroupDecision decision = DecideGroup(evidence, question);
        EXPECT_EQ(decision.value, std::stoi(std::string(group)));
        EXPECT_GT(decision.margins[1], 7);
        EXPECT_GT(decision.margins[2], 7);
    }
}

// A keyer whose elements and gaps are each up to a tenth off puts a group's last elements
// half a dit or more from where the timing says, and with a strong tone another value whose
// elements happen to sit there wins by many nats ("----." read as "-----"). Such a digit may
// be left unheard, never heard wrong.
TEST(GroupDecision, HearsNoWrongDigitFromAKeyerWhoseElementsWander)
{
    std::mt19937 draw(7);
    std::uniform_int_distribution<int> anyValue(0, 99);
    int sure = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const int value = 100 + anyValue(draw);
        const std::string group = std::to_string(value);
        SCOPED_TRACE(group + ", seed " + std::to_string(seed));
        const auto spans = TimedKeying(group + " 1", KeyingTiming{}, 0.1, seed);
        const KeyingEvidence evidence = Rendered(spans, spans.back().second, 130, seed);
        GroupQuestion question = Question(1);
        question.rowDigit = 1;
        question.snr = 130;
        const GroupDecision decision = DecideGroup(evidence, question);
        for (const int position : {1, 2}) {
            if (decision.margins[std::size_t(position)] >= 7) {
                ++sure;
                EXPECT_EQ(group[std::size_t(position)],
                          std::to_string(decision.value)[std::size_t(position)]);
            }
        }
    }
    // Most are heard.
    EXPECT_GE(sure, 40);
}

TEST(GroupDecision, FindsTheGroupNearItsExpectedStart)
{
    const KeyingEvidence evidence = Keyed("318 4", 16, 5);
    for (const int offset : {-3, 3}) {
        GroupQuestion question = Question(4);
        question.startSample += offset;
        const GroupDecision decision = DecideGroup(evidence, question);
        EXPECT_EQ(decision.value, 318);
        EXPECT_EQ(decision.shiftSamples, -offset);
    }
}

TEST(GroupDecision, TakesTheRowDigitFromTheGrammarButSaysWhenTheAudioDisagrees)
{
    const struct Case {
        const char* keyed;
        int rowDigit;
        bool rowFits;
    } cases[] = {{"318 4", 3, true}, {"318 4", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowDigit);
        const KeyingEvidence evidence = Keyed(c.keyed, 16, 5);
        GroupQuestion question = Question(4);
        question.rowDigit = c.rowDigit;
        const GroupDecision decision = DecideGroup(evidence, question);
        EXPECT_EQ(decision.value / 100, c.rowDigit);
        // The first margin weighs the row asked for against every other row.
        EXPECT_EQ(decision.margins[0] > 7, c.rowFits);
        EXPECT_EQ(decision.margins[0] < -7, !c.rowFits);
    }
}

TEST(GroupDecision, DoesNotClaimWhatIsNotThere)
{
    const struct Case {
        const char* name;
        std::string keyed;
        int doubtfulDigit;
    } cases[] = {
        {"a digit lost in a fade",
         "1 "
         "  7 2",
         1}, // keyed as "1", gap, "7": the middle is silent
        {"noise only", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyingEvidence evidence = Keyed(c.keyed, 16, 9);
        const GroupDecision decision = DecideGroup(evidence, Question(2));
        if (c.doubtfulDigit >= 0) {
            EXPECT_FALSE(decision.present[std::size_t(c.doubtfulDigit)] &&
                         decision.margins[std::size_t(c.doubtfulDigit)] > 7 && decision.gapsQuiet);
        } else {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FALSE(decision.present[std::size_t(k)] &&
                             decision.margins[std::size_t(k)] > 7);
            }
        }
    }
}

// Deep in a fade the strength read around a dit overstates it, and the evidence then looks
// surer than it is: a digit whose key down stands less than the least digit strength over
// the noise (4 times, a dit's mean) is not heard, however its evidence adds up.
TEST(GroupDecision, HearsNoDigitWeakerThanTheLeastDigitStrength)
{
    const struct Case {
        const char* name;
        double snr;
        bool heard;
    } cases[] = {{"a dit twice the noise", 2, false}, {"a dit 10 times the noise", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupDecision decision = DecideGroup(Keyed("147 2", c.snr, 4), Question(2));
        for (const bool present : decision.present) {
            EXPECT_EQ(present, c.heard);
        }
    }
}

// Key down in a gap of the decided value means the decision is off the keying (a start a
// dit or a digit off, or another station in the gaps): the group must not count as keyed
// where it was asked, whichever gap holds it.
TEST(GroupDecision, FindsKeyDownInEachGap)
{
    std::vector<KeyDown> scratch;
    const struct Case {
        const char* name;
        int gapStart; // in dits from the group's start
        int gapUnits;
    } cases[] = {
        {"the first letter gap", AppendKeying("1", 0, scratch), LetterGapUnits},
        {"the second letter gap", AppendKeying("14", 0, scratch), LetterGapUnits},
        {"the word gap", AppendKeying("147", 0, scratch), WordGapUnits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyingEvidence quiet = Keyed("147 2", 25, 3);
        EXPECT_TRUE(DecideGroup(quiet, Question(2)).gapsQuiet);
        const KeyingEvidence filled = Keyed("147 2", 25, 3, {{c.gapStart, c.gapUnits}});
        EXPECT_FALSE(DecideGroup(filled, Question(2)).gapsQuiet);
    }
}

// After a lost place, the places tried may all lie some dits into a group: a shorter value
// then fits the rest ("309" from a dozen dits in reads as "359", its dahs as dits), and only
// the key down before such a place tells it from the group's start.
TEST(GroupDecision, HearsTheWordGapBeforeAGroupOnlyAtItsStart)
{
    std::vector<KeyDown> unused;
    const double start = 100 + AppendKeying("269 ", 0, unused) * UnitSamples + 7 * UnitSamples;
    const struct Case {
        const char* name;
        double offsetUnits;
        bool quiet;
    } cases[] = {
        {"at the group's start", 0, true},
        {"a dit early, in the word gap", -1, true},
        {"a dozen dits in", 12, false},
        {"at its first dah, after three dits", 6, false},
    };
    for (const unsigned seed : {1u, 2u, 3u}) {
        const KeyingEvidence evidence = Keyed("269 309 314", 16, seed);
        for (const Case& c : cases) {
            EXPECT_EQ(WordGapQuietBefore(evidence, start + c.offsetUnits * UnitSamples, UnitSamples,
                                         KeyingTiming{}, 15),
                      c.quiet)
                << c.name << ", seed " << seed;
        }
    }
}

} // namespace
