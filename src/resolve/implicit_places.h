#pragma once
// Places that never decide whether a transition may fire (implicit places)
// found on a freshly built prefix, and their removal together with the
// transitions that no longer occur.
#include <vector>

#include "model/bit_vector.h"
#include "model/prefix.h"

// Edits the prefix and its STG: the implicit places with all their
// conditions, then the transitions without events. From verbosity 4 writes
// "\n No implicit places found" or "\n k implicit places removed: names".
void remove_implicit_places(StgPrefix& prefix);

// The implicit places in index order, decided greedily in place order, each
// as if the places found before it were gone. A place whose check cannot be
// decided (solver failure) is kept. Read-only.
std::vector<StgPlace*> find_implicit_places(StgPrefix& prefix);

// `implicit` sorted by index. False when a structural witness shows that
// c's place is not implicit.
bool implicit_condition_test(const StgCondition* c, const std::vector<StgPlace*>& implicit);
// True when some transition of `outputs` that has events has every input
// place in `implicit`.
bool loses_all_input_places(const NodeArray<StgTransition>& outputs, const BitVector& dead,
                            const std::vector<StgPlace*>& implicit);

// Delete the nodes with every arc to them, free them, and renumber their
// list. Events keep their indices.
void remove_prefix_conditions(StgPrefix& prefix, const std::vector<StgCondition*>& conditions);
void remove_stg_places(StgNet& net, const std::vector<StgPlace*>& places);
void remove_stg_transitions(StgNet& net, const std::vector<StgTransition*>& transitions);
