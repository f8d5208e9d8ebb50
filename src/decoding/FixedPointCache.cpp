// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/FixedPointCache.h"

#include "decoding/FixedPoint.h"

#include <bit>
#include <cstring>

const FixedPointCache::Entry* FixedPointCache::find(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Fibonacci hashing: the top bits of the product spread values that differ little.
    const std::size_t home = std::size_t((bits * 0x9E3779B97F4A7C15u) >> (64 - SlotBits));
    // A few slots from there, so that two values of a frame that share a slot do not
    // evict each other on every row: with one slot each, about one value in eight was
    // formatted again, at some forty times the cost of a look-up.
    Entry* free = nullptr;
    for (std::size_t probe = 0; probe < ProbedSlots; ++probe) {
        Entry& slot = entries[(home + probe) % entries.size()];
        if (slot.length == 0) {
            free = &slot;
            break;
        }
        if (slot.bits == bits) {
            return &slot;
        }
    }
    Entry& entry = free != nullptr ? *free : entries[home];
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
