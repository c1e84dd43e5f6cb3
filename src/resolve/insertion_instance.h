#pragma once
// Instances of transformations in the prefix: where the new event of an
// insertion fires, and which source events run concurrently with an event
// of a reduction's target. Instances point into the prefix and into the
// keys of the task's instance maps: they are invalid once the caches are
// cleared or the prefix changes.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/prefix.h"
#include "resolve/concurrency_reduction.h"
#include "resolve/signal_insertion.h"

// Its kind is the kind of its insertion.
struct InsertionInstance {
    InsertionKind kind = INSERT_BEFORE;
    const SignalInsertion* insertion = nullptr;
    // Kind 0: one condition per place of the insertion, ascending index.
    std::vector<StgCondition*> conditions;
    // Kind 1: the event of t after which x fires; kind 2: the event of u, or
    // null for the occurrence on the initial token.
    StgEvent* base_event = nullptr;
    // Kind 3: the maximal events whose tokens x collects, ascending index.
    std::vector<StgEvent*> source_events;

    // Smaller kind, then the insertions, then the kind's fields.
    static bool less(const InsertionInstance& a, const InsertionInstance& b);
};

struct ReductionInstance {
    const ConcurrencyReduction* reduction = nullptr;
    // Events of the sources concurrent with target_event, ascending index.
    std::vector<StgEvent*> concurrent_events;
    StgEvent* target_event = nullptr;
};

using InsertionInstanceList = std::vector<InsertionInstance>;
using ReductionInstanceList = std::vector<ReductionInstance>;

// Key to its instances; an entry without a list is registered and waits for
// the next batch. Node-stable: instances keep pointers to the keys.
using InsertionInstanceMap =
    std::unordered_map<SignalInsertion, std::optional<InsertionInstanceList>, SignalInsertionHash>;
using ReductionInstanceMap =
    std::unordered_map<ConcurrencyReduction, std::optional<ReductionInstanceList>,
                       ConcurrencyReductionHash>;

std::string instance_text(const InsertionInstance& instance);
