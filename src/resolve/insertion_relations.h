#pragma once
// Sorted candidate vectors and the pairwise tests between insertions: which
// can be applied together, and which touch different spots of the STG.
#include <vector>

#include "resolve/signal_insertion.h"

// SignalInsertion::less on pointers: the comparator of candidate vectors.
bool transformation_ptr_less(const SignalInsertion* a, const SignalInsertion* b);
// The first position of `sorted` not less than `key`.
std::vector<SignalInsertion*>::const_iterator transformation_lower_bound(
    const std::vector<SignalInsertion*>& sorted, const SignalInsertion& key);

// No two insertions of the same sequential kind on one transition share a
// place.
bool insertions_compatible(const std::vector<const SignalInsertion*>& list);
// Symmetric.
bool insertions_independent(const SignalInsertion& a, const SignalInsertion& b);
