// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoding/Module1.h"

#include <QString>
#include <QStringView>

#include <bitset>
#include <optional>

// A partial frame: a frame line (see FrameScanner.h) whose 72 group characters are each a
// digit or the mark of a digit not heard, with at least one mark. Kelvory's own beacon log
// writes "?" for such a digit; people who copy by hand write "x", which normalising makes
// "X". A channel's value is known when both digits of its raw field are; the first digit
// of a group, which no value needs, is taken as the group's row digit when not heard.
struct PartialFrameLine {
    // The line as it is shown and decoded: each mark as "?", but a mark that leads a group
    // as the group's row digit.
    QString heardLine;
    std::bitset<ChannelCount> unknown; // the channels whose value is not known
};

// The partial frame a normalised frame line holds, or none when it is no partial frame: a
// complete line, or one with any other character in its groups, reads as every frame line.
std::optional<PartialFrameLine> ReadPartialFrameLine(QStringView frameLine);

// Whether a normalised frame line's groups hold "?", the mark Kelvory's beacon log writes for
// a digit not heard ("x" is a letter, and a line of letters has always been read as a frame).
bool HoldsUnheardMark(QStringView frameLine);
