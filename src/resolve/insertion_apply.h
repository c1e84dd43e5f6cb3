#pragma once
// Applying signal insertions to the STG and, in place, to its prefix: one
// new internal signal per list of records, one new transition per record,
// new places and arcs, and one new event and condition per instance.
#include <string>
#include <vector>

#include "model/prefix.h"
#include "resolve/insertion_instance.h"

class ResolutionTaskBase;

struct InsertionApplyContext {
    const InsertionInstanceList& instances;
    StgPrefix& prefix;
    StgTransition* x;  // the new transition
};

// Applies the non-empty list with the new signal's initial value; the signs
// come from the parity of the occurrences before each record's first
// instance. Returns the new signal (owned by the STG).
Signal* apply_signal_insertion(ResolutionTaskBase& task,
                               const std::vector<SignalInsertion>& insertions, bool initial_value);
// Takes the events and conditions of `fresh`, a complete prefix unfolded
// from `prefix`'s own STG, onto `prefix`'s STG records; `fresh` keeps the
// old ones.
void adopt_unfolding(StgPrefix& prefix, StgPrefix& fresh);
void apply_insertion_to_stg(const SignalInsertion& insertion,
                            const InsertionInstanceList& instances, StgPrefix& prefix,
                            Signal* signal, bool falling);

void apply_insert_before(const SignalInsertion& insertion, const InsertionApplyContext& context);
void apply_insert_after(const SignalInsertion& insertion, const InsertionApplyContext& context);
void apply_insert_concurrent(const SignalInsertion& insertion,
                             const InsertionApplyContext& context);
void apply_insert_general(const SignalInsertion& insertion, const InsertionApplyContext& context);
