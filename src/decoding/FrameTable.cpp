// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoding/Module1.h"

#include <QtGlobal>

// The table starts with InitialRecords default records already in place.
FrameTable::FrameTable() : records(InitialRecords) {}

// Records are numbered from 1. Asking for a number past the end grows the table to exactly n
// records, and n = 1 gives records[0].
FrameRecord& FrameTable::operator()(int n)
{
    Q_ASSERT(n >= 1);
    if (n > size()) {
        records.resize(static_cast<std::size_t>(n));
    }
    return records[static_cast<std::size_t>(n - 1)];
}

// This form never grows the table, so n must already be in range.
const FrameRecord& FrameTable::operator()(int n) const
{
    Q_ASSERT(n >= 1 && n <= size());
    return records.at(static_cast<std::size_t>(n - 1));
}
