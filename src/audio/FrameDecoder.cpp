// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDecoder.h"

#include "FrameDoubt.h"
#include "FrameSync.h"
#include "GroupCount.h"
#include "GroupDecision.h"
#include "MorseCode.h"
#include "UnfadedLevel.h"

#include <algorithm>
#include <cmath>

namespace {

// 8 to 30 wpm, and the speed of a frame may be off its nominal by several percent.
constexpr double MinWpm = 7;
constexpr double MaxWpm = 33;
// A start is taken when the pattern stands this many noise deviations out (and its gaps
// are quiet); the rows of the first four groups then confirm it or send the search on.
constexpr double SyncScore = 7;
// A digit is heard with confidence when the best value beats every value with another digit
// there by this many nats of evidence.
// Measured on the synthetic beacon from −16 to 0 dB: no wrong digit was heard at 6 nats;
// 7 leaves a margin for audio less kind than the synthesiser's.
constexpr double DigitMargin = 7;
// The largest chance, summed over a frame's digits, that one of them is wrong. Measured on
// the synthetic beacon near the depth limit (-9 to -12 dB at 20 wpm, -12 to -14 dB at 10 wpm,
// 48 kHz, drift, 30 wpm): no wrong frame line in some 8000 frames; 1/10000 cost a tenth of
// the frames at -10 dB.
constexpr double MaxFrameDoubt = 1e-3;
// A digit of a frame heard in part is kept when its own chance of being wrong is under
// this: a value's two digits together then under one in 10,000.
constexpr double MaxDigitDoubt = 1e-5;
// The last group has no row digit after it: it is decided from the audio so far, as soon as
// that shows its value with confidence and its word gap after it. Audio not yet heard
// counts for no value and against none, so a rival that goes on past the end can only tie,
// never win, and a tie is no confidence: the margins guard this decision as every other.
// The whole word gap is heard (and must be quiet) because a station keying on the tone
// right after the frame lends a longer last digit its first elements, and only its next
// elements, in that gap, show it; at slow speeds a live listener waits no longer than
// LastGroupTailSeconds. At least two dits hold all of a final dah that a rival has where
// the value ends in a dit. No value of the frame is shorter than 33 dits.
constexpr double LastGroupTailSeconds = 0.4;
// A dit's neighbours within this time each way tell the tone's phase at it (a track a
// tenth of a hertz off turns the phase by little in that time).
constexpr double PhaseReachSeconds = 0.18;
// How far apart (in dits) the places where a group may begin can lie before the frame's
// place counts as lost: well under the shortest group and its word gap (40 dits), so a
// group is never read under a neighbour's number.
constexpr double MaxPlaceSpreadUnits = 24;
// Until a frame is heard, a start that has led to no digit within this many groups gives the
// search back the audio after it (see endFrame).
constexpr int LedNowhereGroups = 6;
// Dit lengths searched: 1.5% apart, so the 57-dit pattern is at most a dit off its end.
constexpr double UnitStep = 1.015;

// The timing learnt from the first groups differs from the one they were decided in by
// enough to move an element by a tenth of a dit within a group.
bool TimingMoved(const KeyingTiming& from, const KeyingTiming& to)
{
    return std::abs(from.dahUnits - to.dahUnits) > 0.01 ||
           std::abs(from.letterGapUnits - to.letterGapUnits) > 0.05 ||
           std::abs(from.wordGapUnits - to.wordGapUnits) > 0.1;
}

// The dit learnt from the first groups differs from the one "HI HI" showed by enough to move
// an element by a tenth of a dit within a group (some 20 dits and gaps).
constexpr double UnitMoved = 0.005;

// The further doubt of each digit keyed in a timing off the textbook's, in nats: a rival as
// likely as DigitMargin plus this. With 3, keying of 3.1/3.63/7.38 dits at 0 dB gave 7 wrong
// frame lines in 100 (a final dah-dit digit read as its mirror); with 6, 4 (and none in 200
// at -10 dB, where a third fewer frames are whole); 10 still let 3 through and left few
// frames whole: the doubt is in the model of the keying, not in the noise.
constexpr double OffTimingExtraMargin = 6;

// The share of a dit's energy over the noise that a digit keyed off the textbook's timing
// must win by. Measured at 0 dB with every element up to 10% off: 108 read as 118 by 0.40
// of a dit (44 nats) in a timing learnt a little off (dah 3.2). 0.75 left 93 of 97 frames
// of an off-standard keyer whole at 0 dB.
constexpr double ModelDoubtPerDit = 0.5;

int RowOf(int group)
{
    return group / 4 + 1;
}

// The shortest group: three digits of five dits each, and two letter gaps.
double ShortestGroupUnits(const KeyingTiming& timing)
{
    return 3 * DigitUnits(5, timing) + 2 * timing.letterGapUnits;
}

// The value's digits need the row to fit where it is keyed better than any other row, not
// to be heard itself: a fade may take the row digit and leave the others. (A group placed a
// dah's length off reads a wrong value with confidence, and its row then fits worse than
// another.)
bool RowFits(const GroupDecision& d)
{
    return d.gapsQuiet && d.margins[0] > 0;
}

} // namespace

FrameDecoder::FrameDecoder(double sampleRateHz) : rateHz(sampleRateHz) {}

void FrameDecoder::push(std::span<const std::complex<float>> samples,
                        std::span<const std::complex<float>> mirrorShares)
{
    evidence.push(samples, mirrorShares);
    run(false);
}

void FrameDecoder::finish()
{
    run(true);
    if (state == State::Frame) {
        endFrame();
    }
}

std::optional<FrameDecoder::KeyingHeard> FrameDecoder::keyingHeard() const
{
    if (lastUnitSamples <= 0) {
        return std::nullopt;
    }
    return KeyingHeard{learntTiming, lastUnitSamples, lastFrameEnd};
}

void FrameDecoder::assumeKeyingHeard(const KeyingHeard& heard)
{
    learntTiming = heard.timing;
    lastUnitSamples = heard.unitSamples;
    lastFrameEnd = heard.frameEnd;
}

bool FrameDecoder::heardLately() const
{
    return lastUnitSamples > 0 && double(cursor - lastFrameEnd) < 2 * rateHz * 90;
}

std::vector<double> FrameDecoder::searchUnits() const
{
    double low = 1.2 / MaxWpm * rateHz;
    double high = 1.2 / MinWpm * rateHz;
    // After a frame the next is at about the same speed.
    if (heardLately()) {
        low = std::max(low, lastUnitSamples / 1.12);
        high = std::min(high, lastUnitSamples * 1.12);
    }
    std::vector<double> units;
    for (double unit = low; unit <= high; unit *= UnitStep) {
        units.push_back(unit);
    }
    return units;
}

double FrameDecoder::snrDb(double snr, double unit) const
{
    // A dit's energy over the noise is the tone's power times the samples it is summed over
    // (a dit rounded to whole samples) over the noise power of one sample; the noise power
    // of a sample is that of rateHz of band.
    const double window = std::max(1.0, std::round(unit));
    return 10 * std::log10(std::max(1e-6, snr * rateHz / (window * 2500)));
}

void FrameDecoder::run(bool atEnd)
{
    for (;;) {
        const bool progressed = state == State::Search ? search(atEnd) : decideNextGroup(atEnd);
        if (!progressed) {
            break;
        }
    }
    const std::int64_t keepFrom =
        (state == State::Frame
             ? std::min<std::int64_t>(syncSample, std::int64_t(*std::min_element(nextStarts.begin(),
                                                                                 nextStarts.end())))
             : cursor) -
        std::int64_t(rateHz);
    evidence.forgetBefore(keepFrom);
}

bool FrameDecoder::search(bool atEnd)
{
    if (!evidence.noiseKnown()) {
        return false;
    }
    const std::vector<double> units = searchUnits();
    // The pattern's longest timing: the search in the keyer's timings reaches that far.
    const KeyingTiming longest{3.5, 5, 12};
    const double span = SyncSpanUnits(longest) * units.back() + units.back() + 2;
    const std::int64_t chunk = std::int64_t(2 * rateHz);
    const std::int64_t lastSearchStart = evidence.end() - std::int64_t(span);
    cursor = std::max(cursor, evidence.begin());
    if (lastSearchStart < cursor + (atEnd ? 0 : chunk)) {
        return false;
    }
    const std::int64_t to = std::min(lastSearchStart, cursor + chunk);
    // The keying of the last frame heard; until a frame is heard, also every keyer's timing.
    const bool learnTiming = !heardLately() && timingSearchAllowed;
    auto find = [&](std::int64_t from, std::int64_t until) {
        SyncMatch found = FindSync(evidence, from, until, units, learntTiming);
        if (learnTiming) {
            const SyncMatch learnt = FindSync(evidence, from, until, units, {}, true);
            // The textbook's timing (or the one heard lately) unless another is clearly better.
            if (learnt.gapsQuiet && learnt.score >= SyncScore + TimingScoreGain &&
                (!found.gapsQuiet || learnt.score > found.score + TimingScoreGain)) {
                found = learnt;
            }
        }
        return found;
    };
    SyncMatch best = find(cursor, to);
    if (best.score < SyncScore || !best.gapsQuiet) {
        cursor = to + 1;
        return true;
    }
    // The best start may lie a little later, in data the chunk did not reach.
    const std::int64_t further =
        std::min(lastSearchStart, best.startSample + std::int64_t(20 * best.unitSamples));
    if (further > to) {
        const SyncMatch later = find(to + 1, further);
        // A start in another timing found further on never displaces one found in the given
        // timing: keying at twice the speed, matched with dits twice as long and gaps of its
        // own, can outscore a faded "HI HI" (in the given timing, the search above weighs
        // the two at the same place).
        const bool otherTiming = best.timing == learntTiming && !(later.timing == learntTiming);
        if (later.score > best.score && !otherTiming) {
            best = later;
        }
    }
    if (!best.gapsQuiet) {
        cursor = to + 1;
        return true;
    }
    // A keyer off the textbook's timing, as the search over timings found it (on a grid half
    // a dit apart), refined here; as heard lately, kept, with its start and dit refined.
    if (!(best.timing == KeyingTiming{})) {
        best = RefineTiming(evidence, best, cursor, heardLately());
    }
    startFrame(best, best.timing);
    timingLearner.reset(timing);
    decidedAgain = false;
    return true;
}

void FrameDecoder::startFrame(const SyncMatch& match, const KeyingTiming& keying)
{
    state = State::Frame;
    frameSync = match;
    frame = HeardFrame{};
    frame.digits.fill(-1);
    lastGroupAsked = false;
    digitDoubt.fill(0);
    syncSample = match.startSample;
    unitSamples = match.unitSamples;
    timing = TextbookIfWithinAStep(keying);
    timingAtStart = timing;
    ditSnr = std::max(0.5, match.snr);
    nextStarts = {double(match.startSample) + SyncToFirstGroupUnits(timing) * unitSamples};
    group = 0;
    keyDownStrengths.clear();
    rowsRight = 0;
    rowsWrongInRow = 0;
    numberingContradicted = false;
    rowMargins.fill(0);
    placed.fill(false);
    rowSeen.fill(false);
    lastEnd = nextStarts.front();
    frame.startSeconds = double(syncSample) / rateHz;
}

bool FrameDecoder::decideNextGroup(bool atEnd)
{
    GroupQuestion question;
    question.unitSamples = unitSamples;
    question.timing = timing;
    question.maxShiftSamples = std::max(2, int(unitSamples / 5));
    question.snr = ditSnr;
    question.rowDigit = RowOf(group);
    question.nextRowDigit = group < 23 ? RowOf(group + 1) : -1;
    question.marginNats = DigitMargin;
    question.phaseReachUnits =
        std::max(1, int(std::lround(PhaseReachSeconds * rateHz / unitSamples)));
    const double earliest = *std::min_element(nextStarts.begin(), nextStarts.end());
    const double latest = *std::max_element(nextStarts.begin(), nextStarts.end());
    question.startSample = latest;
    const bool lastGroup = question.nextRowDigit < 0;
    const bool early = double(evidence.end()) < latest + GroupSpanSamples(question) && !atEnd;
    if (early &&
        !(lastGroup && !lastGroupAsked &&
          double(evidence.end()) >=
              latest + (ShortestGroupUnits(timing) + lastGroupTailUnits() + 1) * unitSamples)) {
        return false;
    }
    if (atEnd && double(evidence.end()) < earliest + unitSamples) {
        // The audio ends before this group: the rest of the frame was not heard.
        endFrame();
        return false;
    }
    // The row digit is the grammar's: it is taken when its elements show key down, the gaps
    // are quiet and no value with another row digit fits the audio clearly better (a start a
    // group off reads some groups of another row, which then win by far). The other digits
    // are heard when the value beats every value with another digit there by the margin.
    auto rowKept = [&](const GroupDecision& d) {
        return d.margins[0] > 0 && d.present[0] && d.gapsQuiet;
    };
    // A start is confirmed only by rows that the audio itself shows.
    auto rowShown = [&](const GroupDecision& d) {
        return d.margins[0] >= DigitMargin && d.present[0] && d.gapsQuiet;
    };
    auto digitHeard = [&](const GroupDecision& d, int position) {
        return position == 0 ? rowKept(d)
                             : RowFits(d) && d.margins[std::size_t(position)] >= DigitMargin &&
                                   d.present[std::size_t(position)];
    };
    // The group is weighed at every place it may start: the best place wins, and it is sure
    // only when it wins by the margin. The values at the other places are rivals of every
    // digit.
    std::vector<GroupDecision> decisions;
    std::size_t chosen = 0;
    question.commonFromSample = earliest;
    question.commonToSample = latest + GroupSpanSamples(question);
    // Where the group may start at several places, each is also weighed with the keying free
    // to wander: a place that fits best only as the timing has it is not sure for that.
    question.alwaysWander = nextStarts.size() > 1;
    for (const double start : nextStarts) {
        question.startSample = start;
        decisions.push_back(DecideGroup(evidence, question));
        if (decisions.back().score > decisions[chosen].score) {
            chosen = decisions.size() - 1;
        }
    }
    GroupDecision decision = decisions[chosen];
    question.startSample = nextStarts[chosen];
    // Where the place was lost, the places tried may all lie a few dits into the group (its
    // own first elements unread): a shorter value then fits the rest and leads to the next
    // group's true place ("309" read as "359" from a dozen dits in, its dahs as dits). A
    // group's place is preceded by a word gap.
    bool startSure = nextStarts.size() == 1 ||
                     WordGapQuietBefore(evidence, question.startSample + decision.shiftSamples,
                                        unitSamples, timing, decision.snr);
    double rivals = 0;
    for (std::size_t k = 0; k < decisions.size(); ++k) {
        if (k != chosen) {
            startSure = startSure && decision.score - decisions[k].score >= DigitMargin &&
                        decision.wanderingScore - decisions[k].wanderingScore >= DigitMargin;
            rivals += std::exp(decisions[k].score - decision.score) +
                      std::exp(decisions[k].wanderingScore - decision.wanderingScore);
        }
    }
    // Whether the value is sure in the timing learnt so far: the timing is learnt from such
    // values, whose doubt about the timing itself is what learning it settles.
    const bool sureInTiming =
        std::all_of(decision.margins.begin() + 1, decision.margins.end(),
                    [&](double m) { return -std::log(std::exp(-m) + rivals) >= DigitMargin; });
    if (rivals > 0) {
        for (double& margin : decision.margins) {
            margin = -std::log(std::exp(-margin) + rivals);
        }
    }
    if (!(timing == KeyingTiming{})) {
        // A keyer off the textbook's timing is known only as well as its groups showed it,
        // and a dah a twentieth of a dit off moves the ends of "---.." and "..---" enough to
        // swap them in deep noise: each of its digits counts as that much less sure (the row
        // digit is the grammar's). Where the tone is strong, a digit must also win by a share
        // of what its dits are worth: a timing a fraction of a dit off costs the value keyed
        // that share of each element's evidence, far more than the margin.
        const double doubt =
            std::max(OffTimingExtraMargin, ModelDoubtPerDit * decision.snr - DigitMargin);
        decision.margins[1] -= doubt;
        decision.margins[2] -= doubt;
    }
    if (early && !(startSure && seenPastEnd(question, decision) && digitHeard(decision, 0) &&
                   digitHeard(decision, 1) && digitHeard(decision, 2))) {
        // Not sure yet: asked again with more audio. Once the audio holds the chosen value
        // and its tail, though, the answer counts as given: asked again and again as the
        // audio grows, a value would now and then look sure by chance where it is not (a
        // wrong calibration group in some thousand frames). It is then decided once, with
        // all of its span.
        lastGroupAsked = seenPastEnd(question, decision);
        return false;
    }
    ditSnr = std::clamp(decision.snr, 0.3, 1e5);
    groupSnrs[std::size_t(group)] = ditSnr;
    // The energies are over the noise the decisions weigh them against; the level is over
    // the noise alone.
    const double toLevel = evidence.noisePower() / evidence.toneFreeNoisePower();
    for (const double energy : decision.keyDownEnergies) {
        keyDownStrengths.push_back(energy * toLevel - 1);
    }

    const int digits[3] = {decision.value / 100, decision.value / 10 % 10, decision.value % 10};
    const bool rowRight = RowFits(decision);
    for (int position = 0; position < 3; ++position) {
        const bool sure =
            digitHeard(decision, position) && startSure && !decision.lost[std::size_t(position)];
        frame.digits[std::size_t(group * 3 + position)] =
            sure ? static_cast<signed char>(digits[position]) : -1;
        // The row digit is the grammar's; the others may be wrong with about this chance.
        digitDoubt[std::size_t(group * 3 + position)] =
            sure && position > 0 ? std::exp(-decision.margins[std::size_t(position)]) : 0.0;
    }
    numberingContradicted =
        numberingContradicted || (startSure && decision.margins[0] <= -DigitMargin &&
                                  decision.present[0] && decision.gapsQuiet);
    rowMargins[std::size_t(group)] = startSure && decision.present[0] ? decision.margins[0] : 0;
    asked[std::size_t(group)] = question;
    lastGroupKeyedThrough = std::all_of(decision.present.begin(), decision.present.end(),
                                        [](bool present) { return present; });
    groupStarts[std::size_t(group)] = question.startSample + decision.shiftSamples;
    groupEnds[std::size_t(group)] = groupStarts[std::size_t(group)] + decision.units * unitSamples;
    groupUnits[std::size_t(group)] = unitSamples;
    placed[std::size_t(group)] = startSure && (lastGroup ? rowKept(decision) : rowRight);
    rowSeen[std::size_t(group)] = startSure && rowShown(decision);
    rowsRight += rowShown(decision) ? 1 : 0;
    rowsWrongInRow = rowRight ? 0 : rowsWrongInRow + 1;
    placeNextGroup(nextStarts, decisions, chosen, startSure && rowRight);
    if (!lastGroup && startSure && rowRight && sureInTiming && decision.present[1] &&
        decision.present[2]) {
        question.startSample += decision.shiftSamples;
        timingLearner.add(evidence, question, decision.value);
        timing = timingLearner.timing();
        if (const std::optional<double> unit = timingLearner.unitSamples()) {
            unitSamples = *unit;
        }
    }
    ++group;

    // The first groups were decided in the timing "HI HI" showed; where they show the keyer's
    // is another, they are decided again in it (once).
    if (group == 4 && !decidedAgain &&
        (TimingMoved(timingAtStart, timing) ||
         std::abs(unitSamples / frameSync.unitSamples - 1) > UnitMoved)) {
        decidedAgain = true;
        SyncMatch again = frameSync;
        again.unitSamples = unitSamples;
        startFrame(again, timing);
        return true;
    }
    // A start found in noise or in another station's keying: its rows are not the beacon's.
    if (group == 4 && rowsRight < 2) {
        state = State::Search;
        cursor = syncSample + std::int64_t(unitSamples);
        return true;
    }
    if (group == 24 || rowsWrongInRow >= 6 || nextStarts.empty()) {
        endFrame();
    }
    return true;
}

void FrameDecoder::placeNextGroup(const std::vector<double>& starts,
                                  const std::vector<GroupDecision>& decisions, std::size_t chosen,
                                  bool groupPlaced)
{
    const GroupDecision& decision = decisions[chosen];
    const double start = starts[chosen] + decision.shiftSamples;
    if (groupPlaced) {
        // Follow the keying's timing: the best start moves the group, and a part of the move
        // goes into the dit length, as the drift of a clock slightly off.
        unitSamples +=
            0.25 * decision.shiftSamples / std::max(1.0, decision.units + timing.wordGapUnits);
    }
    lastEnd = start + decision.units * unitSamples;
    std::vector<double> next;
    for (std::size_t j = 0; j < decisions.size(); ++j) {
        // The chosen place first: its first length leads to the likeliest next place.
        const std::size_t k = j == 0 ? chosen : j == chosen ? 0 : j;
        if (k != chosen && (groupPlaced || decision.score - decisions[k].score >= DigitMargin)) {
            continue;
        }
        const GroupDecision& d = decisions[k];
        const double from = starts[k] + d.shiftSamples;
        // A group whose row the audio did not show may have any length its row allows.
        const std::vector<double> lengths =
            groupPlaced || RowFits(d)
                ? (d.lengthMargin >= DigitMargin ? std::vector<double>{d.units} : d.plausibleUnits)
                : GroupUnitsOfRow(RowOf(group), timing);
        // A keyer whose elements wander moved the next group by what its keying showed, where
        // it showed it clearly (deep in a fade, the best keying wanders by chance).
        const bool heardClearly = d.present[1] && d.present[2] && d.margins[1] >= DigitMargin &&
                                  d.margins[2] >= DigitMargin;
        const double wandered =
            k == chosen && groupPlaced && heardClearly ? d.wanderedSamples : 0.0;
        for (const double units : lengths) {
            next.push_back(from + (units + timing.wordGapUnits) * unitSamples + wandered);
        }
    }
    // Places closer than half a dit are one.
    const double likeliest = next.front();
    std::sort(next.begin(), next.end());
    std::vector<double> merged;
    for (const double at : next) {
        if (merged.empty() || at - merged.back() > 0.5 * unitSamples) {
            merged.push_back(at);
        }
    }
    nextStarts.clear();
    if (merged.back() - merged.front() > MaxPlaceSpreadUnits * unitSamples) {
        return; // the frame's place is lost
    }
    nextStarts.push_back(likeliest);
    for (const double at : merged) {
        if (std::abs(at - likeliest) > 0.5 * unitSamples) {
            nextStarts.push_back(at);
        }
    }
}

bool FrameDecoder::nextRowShown(int decided) const
{
    // The scores alone are compared.
    GroupQuestion asGrammar = asked[std::size_t(decided)];
    asGrammar.elementJitter = 0;
    GroupQuestion asNextRow = asGrammar;
    asNextRow.nextRowDigit = asGrammar.nextRowDigit + 1;
    return DecideGroup(evidence, asGrammar).score - DecideGroup(evidence, asNextRow).score >=
           DigitMargin;
}

bool FrameDecoder::rowChangeSeenIn(int first, int last) const
{
    for (int next = (first + 2 + 3) / 4 * 4; next <= last; next += 4) {
        if (rowSeen[std::size_t(next - 1)] && placed[std::size_t(next - 1)] &&
            rowSeen[std::size_t(next)] && nextRowShown(next - 2)) {
            return true;
        }
    }
    return false;
}

bool FrameDecoder::seenPastEnd(const GroupQuestion& question, const GroupDecision& decision) const
{
    const double tailEnd = question.startSample + decision.shiftSamples +
                           (decision.units + lastGroupTailUnits() + 1) * question.unitSamples;
    return double(evidence.end()) >= tailEnd;
}

double FrameDecoder::lastGroupTailUnits() const
{
    // The whole word gap, or as much as LastGroupTailSeconds holds.
    return std::clamp(std::floor(LastGroupTailSeconds * rateHz / unitSamples), 2.0,
                      std::floor(timing.wordGapUnits));
}

void FrameDecoder::endFrame()
{
    frame.endSeconds = lastEnd / rateHz;
    frame.wordsPerMinute = 1.2 * rateHz / unitSamples;
    frame.snrDb2500 =
        snrDb(keyDownStrengths.empty() ? ditSnr : UnfadedLevel(keyDownStrengths), unitSamples);
    lastWpm = frame.wordsPerMinute;
    lastSnrDb = frame.snrDb2500;
    // A start a group or more off (its "HI HI" found in the keying of groups) reads real
    // groups under the wrong numbers, and a fade may hide the rows that would show it. A
    // frame heard in part is numbered right only when a change of row is seen where the
    // grammar has it: the last group of a row and the first of the next, one after the
    // other, each showing its row, and the row after the group before them fitting clearly
    // better than the next row would (a start a group late asks each row a group too early,
    // and deep in a fade a group may bend its length by a dit and a gap to let it fit).
    const bool complete =
        std::all_of(frame.digits.begin(), frame.digits.end(), [](signed char d) { return d >= 0; });
    const bool rowChangeSeen = !complete && rowChangeSeenIn(0, group - 1);
    const bool firstRowPlaced =
        group >= 4 && std::all_of(placed.begin(), placed.begin() + 4, [](bool p) { return p; });
    if (numberingContradicted || RowsShowANumberingAGroupOff(rowMargins, DigitMargin) ||
        !((rowChangeSeen && firstRowPlaced) || complete)) {
        frame.digits.fill(-1);
    }
    frame.partialDigits = DigitsSureAlone(
        frame.digits, digitDoubt, std::span(groupSnrs).first(std::size_t(group)), MaxDigitDoubt);
    // A group's place is confirmed by the next group's, found where this group's length
    // leads: a place chosen wrongly among several reads a plausible value there, but the
    // next group then fits nowhere near. The last group has no next: its place is confirmed
    // by key down in each of its digits (placed a digit late, its last digit falls in the
    // silence after the frame, while its first two read the keyed last two).
    for (int g = 0; g < 24; ++g) {
        const bool confirmed =
            g < group && placed[std::size_t(g)] &&
            (g == 23 ? lastGroupKeyedThrough : g + 1 < group && placed[std::size_t(g + 1)]);
        if (!confirmed) {
            std::fill_n(frame.partialDigits.begin() + g * 3, 3, static_cast<signed char>(-1));
        }
    }
    // After groups whose place was lost (a fade, a burst), the next group heard is numbered
    // by the groups that fit between it and the last one heard before. Where another count
    // of groups fits that time too, the place may have been found a group off (a dah's tail
    // then reads as a dit), and only a change of row seen after it tells its number.
    auto keepOnlyIfNumberingShown = [this](int first, int last) {
        if (!rowChangeSeenIn(first, last)) {
            std::fill(frame.partialDigits.begin() + first * 3,
                      frame.partialDigits.begin() + (last + 1) * 3, static_cast<signed char>(-1));
        }
    };
    // A group whose value the audio did not show holds the numbering only by chance: deep in a
    // fade its row fits by a hair where its place is the only one left, and a row digit of
    // dits alone ("....." or "-....") shows itself a few dits off its place, inside other
    // digits.
    auto heardWhereItIs = [this](int g) {
        return placed[std::size_t(g)] && (frame.partialDigits[std::size_t(g * 3 + 1)] >= 0 ||
                                          frame.partialDigits[std::size_t(g * 3 + 2)] >= 0);
    };
    int numberedFrom = 0; // the first of the groups numbered together
    int lastHeard = -1;
    for (int g = 0; g < group; ++g) {
        if (!heardWhereItIs(g)) {
            continue;
        }
        if (lastHeard >= 0 && lastHeard < g - 1 &&
            !OnlyTheseGroupsFitBetween(
                lastHeard, g,
                (groupStarts[std::size_t(g)] - groupEnds[std::size_t(lastHeard)]) /
                    groupUnits[std::size_t(g)],
                timing)) {
            keepOnlyIfNumberingShown(numberedFrom, g - 1);
            numberedFrom = g;
        }
        lastHeard = g;
    }
    keepOnlyIfNumberingShown(numberedFrom, group - 1);
    KeepSureDigits(frame.digits, digitDoubt, std::span(groupSnrs).first(std::size_t(group)),
                   MaxFrameDoubt);
    auto heard = [this] {
        return std::count_if(frame.digits.begin(), frame.digits.end(),
                             [](signed char d) { return d >= 0; });
    };
    // Only a frame mostly heard tells the speed to look for next.
    if (heard() >= 36) {
        lastUnitSamples = unitSamples;
        learntTiming = timing;
    }
    // The comment line of a frame heard in part gives only the digits its partial frame
    // line gives: each sure on its own, in a group whose place is confirmed. A digit that is
    // sure only as one of a frame's 48 (the budget above) is wrong now and then in a fade.
    if (heard() < std::ssize(frame.digits)) {
        for (std::size_t d = 0; d < frame.digits.size(); ++d) {
            if (frame.partialDigits[d] < 0) {
                frame.digits[d] = -1;
            }
        }
    }
    state = State::Search;
    // Until a frame has been heard, a start that led to no digit at all within its first
    // groups (in noise, or in the middle of a frame in a keyer's timing) takes nothing from
    // the search: a "HI HI" keyed just after it was skipped, and at the start of a recording
    // the search in every keyer's timing went from one such start to the next for minutes.
    // (Once frames are heard, searching such a stretch again under fades found starts a
    // group off; after a start that held for more groups, such as a frame keyed without its
    // first groups, it cost minutes of searching.)
    const bool ledNowhere = heard() == 0 && !heardLately() && group <= LedNowhereGroups;
    cursor = ledNowhere ? syncSample + std::int64_t(unitSamples) : std::int64_t(lastEnd) + 1;
    lastFrameEnd = cursor;
    // A start that led to no digit at all tells a reader nothing.
    if (heard() > 0 && frameHandler) {
        frameHandler(frame);
    }
}
