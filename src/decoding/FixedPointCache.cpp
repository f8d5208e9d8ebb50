// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FixedPointCache.h"

#include "decoding/FixedPoint.h"

#include <bit>
#include <cstring>

const FixedPointCache::Entry* FixedPointCache::find(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Fibonacci hashing: the top bits of the product spread values that differ little.
    Entry& entry = entries[std::size_t((bits * 0x9E3779B97F4A7C15u) >> (64 - SlotBits))];
    if (entry.length != 0 && entry.bits == bits) {
        return &entry;
    }
    QByteArray text;
    AppendFixedPoint(text, value, decimals);
    if (text.size() > MaxCachedLength) {
        return nullptr;
    }
    entry.bits = bits;
    entry.length = std::uint8_t(text.size());
    std::memcpy(entry.text, text.constData(), std::size_t(text.size()));
    return &entry;
}

int FixedPointCache::write(char* out, double value)
{
    const Entry* entry = find(value);
    if (entry == nullptr) {
        return 0;
    }
    std::memcpy(out, entry->text, entry->length);
    return entry->length;
}
