// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/PartialFrame.h"

namespace {

constexpr int GroupsStart = 4; // after "HIHI"

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isUnknownMark(QChar c)
{
    return c == u'?' || c == u'X';
}

// The digit that leads group k as the beacon sends it: 1 for the first four groups, 2 for
// the next four, up to 6.
char16_t rowDigit(int group)
{
    return char16_t(u'1' + group / 4);
}

} // namespace

std::optional<PartialFrameLine> ReadPartialFrameLine(QStringView frameLine)
{
    const QStringView groups = frameLine.sliced(GroupsStart);
    bool marked = false;
    for (const QChar c : groups) {
        if (isUnknownMark(c)) {
            marked = true;
        } else if (!isDigit(c)) {
            return std::nullopt;
        }
    }
    if (!marked) {
        return std::nullopt;
    }
    PartialFrameLine partial{frameLine.toString(), {}};
    QChar* heard = partial.heardLine.data() + GroupsStart;
    for (int k = 0; k < ChannelCount; ++k) {
        QChar* group = heard + 3 * k;
        if (isUnknownMark(group[0])) {
            group[0] = rowDigit(k);
        }
        for (int i = 1; i < 3; ++i) {
            if (isUnknownMark(group[i])) {
                group[i] = u'?';
                partial.unknown.set(std::size_t(k));
            }
        }
    }
    return partial;
}

bool HoldsUnheardMark(QStringView frameLine)
{
    return frameLine.sliced(GroupsStart).contains(u'?');
}
