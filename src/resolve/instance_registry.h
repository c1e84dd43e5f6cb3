#pragma once
// The instances of a resolution task's candidate records: each record is a
// key, registered without a list; the first request for a list computes
// the lists of every key still without one, in one batch.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resolve/insertion_instance.h"

class StepTimes;

class InstanceRegistry {
public:
    InstanceRegistry();

    // Adds the record as a key (without a list when new) and returns the
    // key, which keeps its address until the next clear.
    const SignalInsertion* register_insertion(const SignalInsertion& insertion);
    const ConcurrencyReduction* register_reduction(const ConcurrencyReduction& reduction);
    // The instances of a record in the prefix; an unregistered record is
    // registered first. A batch is charged to the instance step of `times`.
    const InsertionInstanceList& insertion_instances(const SignalInsertion& insertion,
                                                     StgPrefix& prefix, StepTimes& times);
    const ReductionInstanceList& reduction_instances(const ConcurrencyReduction& reduction,
                                                     StgPrefix& prefix, StepTimes& times);
    // The registered INSERT_GENERAL records over these sources, in the
    // order of the keys.
    std::vector<SignalInsertion> registered_general_insertions(
        const std::vector<StgTransition*>& sources) const;

    size_t insertion_count() const { return insertions_.size(); }
    // How many insertion batches have been computed.
    uint32_t batch_count() const { return batches_; }

    // Every key and list dropped: the lists name events, the keys
    // transitions, of a prefix that is gone or changed.
    void clear();

private:
    InsertionInstanceMap insertions_;
    ReductionInstanceMap reductions_;
    // The entries still without a list (node-stable addresses).
    std::vector<InsertionInstanceMap::value_type*> pending_insertions_;
    std::vector<ReductionInstanceMap::value_type*> pending_reductions_;
    uint32_t batches_ = 0;
};
