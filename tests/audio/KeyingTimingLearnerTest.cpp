// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer's timing learnt from the groups of a frame, on keying made here with a known answer.

#include "audio/KeyingTimingLearner.h"
#include "AudioTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "HI HI" alone (dits and gaps) lets a longer dit and shorter gaps fit almost as well: a keyer
// of 3.1/3.63/7.38 dits was first heard at a dit 1.5% long with gaps of 3.5 and 7.25, or 4.6%
// long in the textbook's timing. The runs of dits inside the digits show the dit, and the
// groups then the keyer's dah and gaps: in the timing so learnt no element of a group is a
// tenth of a dit off.
TEST(KeyingTimingLearner, LearnsTheDitAndTheGapsFromStrongGroups)
{
    const KeyingTiming keyed{3.1, 3.63, 7.38};
    const double unitSamples = 23.9;
    const std::string groups[] = {"163", "195", "144", "130", "202", "262", "244", "228", "374"};
    std::string text;
    for (const std::string& group : groups) {
        text += text.empty() ? group : " " + group;
    }
    const auto spans = TimedKeying(text, keyed);
    const KeyingEvidence evidence = RenderedKeying(spans, spans.back().second, unitSamples, 130, 7);
    const struct Case {
        KeyingTiming greeting;
        double unitAsked;
    } cases[] = {{{3, 3.5, 7.25}, 1.015 * unitSamples}, {{}, 1.046 * unitSamples}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitAsked);
        KeyingTimingLearner learner;
        learner.reset(c.greeting);
        std::size_t element = 0;
        for (std::size_t g = 0; g + 1 < std::size(groups); ++g) {
            GroupQuestion question;
            question.startSample = 100 + spans[element].first * unitSamples;
            question.unitSamples = c.unitAsked;
            question.timing = c.greeting;
            question.snr = 130;
            question.rowDigit = groups[g][0] - '0';
            question.nextRowDigit = groups[g + 1][0] - '0';
            learner.add(evidence, question, std::stoi(groups[g]));
            for (const char digit : groups[g]) {
                element += MorsePattern(digit).size();
            }
        }
        ASSERT_TRUE(learner.unitSamples().has_value());
        EXPECT_NEAR(*learner.unitSamples(), unitSamples, 0.005 * unitSamples);
        EXPECT_NEAR(learner.timing().dahUnits, keyed.dahUnits, 0.05);
        EXPECT_NEAR(learner.timing().letterGapUnits, keyed.letterGapUnits, 0.1);
        EXPECT_NEAR(learner.timing().wordGapUnits, keyed.wordGapUnits, 0.2);
    }
}

// A timing a step from the textbook's, handed on from the frame before or learnt, is taken as
// the textbook's (noise moves the best of the timings tried by a step now and then); a keyer
// a few steps off is still learnt.
TEST(KeyingTimingLearner, TakesATimingWithinAStepOfTheTextbooksAsTheTextbooks)
{
    const double unitSamples = 23.9;
    const std::string groups[] = {"163", "195", "144", "130", "202", "262", "244", "228", "374"};
    std::string text;
    for (const std::string& group : groups) {
        text += text.empty() ? group : " " + group;
    }
    const struct Case {
        const char* name;
        KeyingTiming keyed;
        KeyingTiming greeting;
        double snr; // under 40 the dit is not learnt, and the parts stay on their steps
        bool textbook;
    } cases[] = {
        {"the textbook's keying, a step off handed on", {}, {2.975, 3.05, 7.1}, 35, true},
        {"keying a step off", {2.975, 3.05, 7.1}, {}, 35, true},
        {"keying a few steps off", {2.9, 3.25, 7.4}, {}, 35, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spans = TimedKeying(text, c.keyed);
        const KeyingEvidence evidence =
            RenderedKeying(spans, spans.back().second, unitSamples, c.snr, 7);
        KeyingTimingLearner learner;
        learner.reset(c.greeting);
        EXPECT_EQ(learner.timing(), KeyingTiming{});
        std::size_t element = 0;
        for (std::size_t g = 0; g + 1 < std::size(groups); ++g) {
            GroupQuestion question;
            question.startSample = 100 + spans[element].first * unitSamples;
            question.unitSamples = unitSamples;
            question.timing = learner.timing();
            question.snr = c.snr;
            question.rowDigit = groups[g][0] - '0';
            question.nextRowDigit = groups[g + 1][0] - '0';
            learner.add(evidence, question, std::stoi(groups[g]));
            for (const char digit : groups[g]) {
                element += MorsePattern(digit).size();
            }
        }
        if (c.textbook) {
            EXPECT_EQ(learner.timing(), KeyingTiming{});
        } else {
            EXPECT_NEAR(learner.timing().dahUnits, c.keyed.dahUnits, 0.05);
            EXPECT_NEAR(learner.timing().letterGapUnits, c.keyed.letterGapUnits, 0.1);
        }
    }
}

} // namespace
