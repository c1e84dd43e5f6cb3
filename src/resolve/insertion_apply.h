#pragma once
// Applying signal insertions to the STG and, in place, to its prefix: one
// new internal signal per list of records, one new transition per record,
// new places and arcs, and one new event and condition per instance.
#include <string>
#include <vector>

#include "model/prefix.h"
#include "resolve/insertion_instance.h"

struct InsertionApplyContext {
    const InsertionInstanceList& instances;
    StgPrefix& prefix;
    StgTransition* x;  // the new transition
};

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
