#pragma once
// Signals whose transitions strictly alternate in every run (locked
// signals), on the current STG or on the STG as it would be after a
// concurrency reduction, and the weighted count of the pairs that are not
// locked (the unlock number).
#include <cstdint>
#include <memory>
#include <vector>

#include "model/prefix.h"
#include "resolve/concurrency_reduction.h"
#include "resolve/insertion_instance.h"
#include "resolve/maximal_cliques.h"

class ResolutionTaskBase;

// The marks of [e] with the future of e excluded, per event e, kept while
// the prefix stays as it is: the relation after each candidate reduction
// starts from them instead of walking the prefix again.
struct LockBaseMarks {
    struct Marks {
        std::vector<int16_t> events;
        std::vector<int16_t> conditions;
        std::vector<int32_t> counts;
    };
    std::vector<Marks> by_event;
    std::vector<bool> known;
};

// One vertex per non-dummy signal (vertex index = signal index, payload the
// Signal); an edge joins two locked signals. With a reduction, `instances`
// are its instances in the prefix.
std::unique_ptr<UndirectedGraph> signal_lock_relation(const StgPrefix& prefix,
                                                      const ConcurrencyReduction* reduction,
                                                      const ReductionInstanceList* instances,
                                                      LockBaseMarks* base = nullptr);
std::unique_ptr<UndirectedGraph> lock_relation(ResolutionTaskBase& task,
                                               const ConcurrencyReduction* reduction);

// Weight of a pair: two inputs 1, an input and an output or internal
// signal 2, two output or internal signals 4.
uint32_t lock_pair_weight(const Signal* a, const Signal* b);
// Total weight of every pair minus the weight of the locked pairs. Writes
// the locked pairs from verbosity 4 and "\nLock/Unlock numbers: W/U" from
// verbosity 1.
uint32_t lock_number(const StgPrefix& prefix, const ConcurrencyReduction* reduction,
                     const ReductionInstanceList* instances, LockBaseMarks* base = nullptr);
uint32_t lock_number(ResolutionTaskBase& task, const ConcurrencyReduction* reduction,
                     LockBaseMarks* base = nullptr);
