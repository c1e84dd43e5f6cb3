#pragma once
// Random merged processes over places of their own, and their deadlocks by
// explicit search over safe runs.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "explicit_deadlocks.h"
#include "../encode/merged_processes.h"
#include "model/merged_process.h"

// A random merged process over places of their own (every condition at
// depth 1): initial conditions without producers first, then events with
// one to three preset conditions and up to two postset conditions among
// the non-initial ones, so cycles, several producers and conflicts occur.
inline void make_random_merged_process(PnMergedProcess& process, uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    uint32_t initial = 1 + pick(3);
    uint32_t count = initial + 1 + pick(5);
    std::vector<MpConditionSketch> conditions;
    for (uint32_t i = 0; i < count; ++i)
        conditions.push_back({i, 1, i < initial ? 1u : 0u});
    std::vector<MpEventSketch> events(1 + pick(6));
    auto add_unique = [](std::vector<uint32_t>& list, uint32_t c) {
        if (std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    for (MpEventSketch& e : events) {
        for (uint32_t n = 1 + pick(3); n > 0; --n)
            add_unique(e.preset, pick(count));
        for (uint32_t n = pick(3); n > 0; --n)
            add_unique(e.postset, initial + pick(count - initial));
        std::sort(e.preset.begin(), e.preset.end());
        std::sort(e.postset.begin(), e.postset.end());
    }
    build_merged_process(process, count, conditions, events);
}

// The deadlocked configurations (sorted event indices) of a merged process
// without cut-off events, by a search over its safe runs.
inline std::set<std::vector<uint32_t>> explicit_merged_deadlocks(const PnMergedProcess& process)
{
    return explicit_safe_run_deadlocks(process,
                                       [](const MpCondition* c) { return c->tokens != 0; });
}
