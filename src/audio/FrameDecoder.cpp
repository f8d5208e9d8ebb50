// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameDecoder.h"

#include "FrameSync.h"
#include "GroupDecision.h"
#include "MorseCode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinWpm = 7.5;
constexpr double MaxWpm = 31;
// A start is taken when the pattern stands this many noise deviations out.
// TODO(measure): noise alone and other stations' "HI HI".
constexpr double SyncScore = 7;
// A digit is heard with confidence when the best value beats every value with another digit
// there by this many nats of evidence.
constexpr double DigitMargin = 10;
// Dit lengths searched: 1.5% apart, so the 57-dit pattern is at most a dit off its end.
constexpr double UnitStep = 1.015;

int RowOf(int group)
{
    return group / 4 + 1;
}

} // namespace

FrameDecoder::FrameDecoder(double sampleRateHz) : rateHz(sampleRateHz) {}

void FrameDecoder::push(std::span<const std::complex<float>> samples)
{
    evidence.push(samples);
    run(false);
}

void FrameDecoder::finish()
{
    run(true);
    if (state == State::Frame) {
        endFrame();
    }
}

std::vector<double> FrameDecoder::searchUnits() const
{
    double low = 1.2 / MaxWpm * rateHz;
    double high = 1.2 / MinWpm * rateHz;
    // After a frame the next is at about the same speed.
    if (lastUnitSamples > 0 && double(cursor - lastFrameEnd) < 2 * rateHz * 90) {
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
    // A dit's energy over the noise is the tone's power times the dit's samples over the
    // noise power of one sample; the noise power of a sample is that of rateHz of band.
    return 10 * std::log10(std::max(1e-6, snr * rateHz / (unit * 2500)));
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
        (state == State::Frame ? std::min<std::int64_t>(syncSample, std::int64_t(groupStart))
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
    const double span = SyncSpanUnits() * units.back() + units.back() + 2;
    const std::int64_t chunk = std::int64_t(2 * rateHz);
    const std::int64_t lastStart = evidence.end() - std::int64_t(span);
    cursor = std::max(cursor, evidence.begin());
    if (lastStart < cursor + (atEnd ? 0 : chunk)) {
        return false;
    }
    const std::int64_t to = std::min(lastStart, cursor + chunk);
    SyncMatch best = FindSync(evidence, cursor, to, units);
    if (best.score < SyncScore) {
        cursor = to + 1;
        return true;
    }
    // The best start may lie a little later, in data the chunk did not reach.
    const std::int64_t further =
        std::min(lastStart, best.startSample + std::int64_t(20 * best.unitSamples));
    if (further > to) {
        const SyncMatch later = FindSync(evidence, to + 1, further, units);
        if (later.score > best.score) {
            best = later;
        }
    }
    best = RefineSync(evidence, best);
    state = State::Frame;
    frame = HeardFrame{};
    frame.digits.fill(-1);
    syncSample = best.startSample;
    unitSamples = best.unitSamples;
    ditSnr = std::max(0.5, best.snr);
    groupStart = double(best.startSample) + SyncToFirstGroupUnits() * unitSamples;
    group = 0;
    snrSum = 0;
    rowsRight = 0;
    rowsWrongInRow = 0;
    lastEnd = groupStart;
    frame.startSeconds = double(syncSample) / rateHz;
    return true;
}

bool FrameDecoder::decideNextGroup(bool atEnd)
{
    GroupQuestion question;
    question.startSample = groupStart;
    question.unitSamples = unitSamples;
    question.maxShiftSamples = std::max(2, int(unitSamples / 5));
    question.snr = ditSnr;
    question.nextRowDigit = group < 23 ? RowOf(group + 1) : -1;
    if (double(evidence.end()) < groupStart + GroupSpanSamples(question)) {
        if (!atEnd) {
            return false;
        }
        if (double(evidence.end()) < groupStart + unitSamples) {
            // The audio ends before this group: the rest of the frame was not heard.
            endFrame();
            return false;
        }
    }
    GroupDecision decision = DecideGroup(evidence, question);
    // The signal fades: decide again at the strength this group shows.
    if (decision.snr > 0.3 && std::abs(std::log(decision.snr / ditSnr)) > 0.5) {
        question.snr = decision.snr;
        decision = DecideGroup(evidence, question);
    }
    ditSnr = std::clamp(decision.snr, 0.3, 1e5);
    snrSum += ditSnr;

    const int digits[3] = {decision.value / 100, decision.value / 10 % 10, decision.value % 10};
    const bool rowRight =
        digits[0] == RowOf(group) && decision.margins[0] >= DigitMargin && decision.present[0];
    for (int position = 0; position < 3; ++position) {
        const bool sure = decision.margins[std::size_t(position)] >= DigitMargin &&
                          decision.present[std::size_t(position)] && (position > 0 || rowRight);
        frame.digits[std::size_t(group * 3 + position)] =
            sure ? static_cast<signed char>(digits[position]) : -1;
    }
    rowsRight += rowRight ? 1 : 0;
    rowsWrongInRow = rowRight ? 0 : rowsWrongInRow + 1;

    // Follow the keying's timing: the best start moves the group, and a part of the move
    // goes into the dit length, as the drift of a clock slightly off.
    groupStart += decision.shiftSamples;
    unitSamples += 0.25 * decision.shiftSamples / std::max(1, decision.units + WordGapUnits);
    lastEnd = groupStart + decision.units * unitSamples;
    groupStart = lastEnd + WordGapUnits * unitSamples;
    ++group;

    // A start found in noise or in another station's keying: its rows are not the beacon's.
    if (group == 4 && rowsRight < 2) {
        state = State::Search;
        cursor = syncSample + std::int64_t(unitSamples);
        return true;
    }
    if (group == 24 || rowsWrongInRow >= 6) {
        endFrame();
    }
    return true;
}

void FrameDecoder::endFrame()
{
    frame.endSeconds = lastEnd / rateHz;
    frame.wordsPerMinute = 1.2 * rateHz / unitSamples;
    frame.snrDb2500 = snrDb(group > 0 ? snrSum / group : ditSnr, unitSamples);
    lastWpm = frame.wordsPerMinute;
    lastSnrDb = frame.snrDb2500;
    lastUnitSamples = unitSamples;
    state = State::Search;
    cursor = std::int64_t(lastEnd) + 1;
    lastFrameEnd = cursor;
    if (frameHandler) {
        frameHandler(frame);
    }
}
