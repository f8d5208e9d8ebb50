// SPDX-License-Identifier: GPL-3.0-or-later
#include "handlers/LoadGate.h"

#include <algorithm>

void LoadGate::Run(const QString& key, std::function<void()> work)
{
    // Outside the reading, work runs at once, even during the rest of a load.
    if (!reading) {
        work();
        return;
    }
    const auto known = std::find_if(waiting.begin(), waiting.end(),
                                    [&key](const auto& entry) { return entry.first == key; });
    if (known == waiting.end()) {
        waiting.emplace_back(key, std::move(work));
    } else {
        known->second = std::move(work);
    }
}

LoadGate::Load::~Load()
{
    // Only the end of the outermost Load runs what waited.
    if (--gate.loadDepth > 0) {
        return;
    }
    // Taken out before the loop, so work run here that queues more fills a fresh list.
    auto due = std::exchange(gate.waiting, {});
    for (auto& [key, work] : due) {
        work();
    }
}
