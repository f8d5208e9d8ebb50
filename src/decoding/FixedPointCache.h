// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// Fixed-point texts (AppendFixedPoint) of the values met so far, for writers of many
// values: a value depends only on its channel and its two-character raw field, so a log of
// any length holds a few thousand distinct values at most, and each is formatted once.
// The text of a value is looked up by the value's exact bits, so it is always the text
// AppendFixedPoint gives.
class FixedPointCache {
public:
    explicit FixedPointCache(int decimalsWritten) : decimals(decimalsWritten) {}

    // Writes the fixed-point text of value at out, which has room for MaxCachedLength
    // characters, and returns its length; 0 when the text is too long to cache (nothing is
    // written then: use AppendFixedPoint).
    int write(char* out, double value);

    static constexpr int MaxCachedLength = 22;

private:
    struct Entry {
        std::uint64_t bits = 0;
        std::uint8_t length = 0; // 0: empty
        char text[MaxCachedLength];
    };
    static constexpr int SlotBits = 12;
    static constexpr std::size_t ProbedSlots = 8; // looked at for a value, from its own

    const Entry* find(double value);

    int decimals;
    std::array<Entry, std::size_t(1) << SlotBits> entries{};
};
