#pragma once
// The candidate supports of a signal function made from its difference
// sets, and their order.
#include <cstdint>
#include <functional>
#include <vector>

#include "boolean/cube_list.h"
#include "boolean/ternary_vector.h"

// Fewer chosen signals first, then the lower-indexed signal first.
bool support_less(const TernaryVector& a, const TernaryVector& b);
// The minimal hitting sets of the difference sets (cubes of 0 at their
// signals) with at most one signal more than the smallest, as cubes of 1 at
// their signals, in support order.
CubeList smallest_supports(const CubeList& difference_sets);

// What a search for difference sets answers about a support: no two states
// of the function's sides are alike on it (it meets every set), or a set it
// misses was added, or the search stopped.
enum class SupportAnswer { kMeetsAll, kSetAdded, kStopped };

// Grows `sets`, a part of the function's difference sets, until its
// smallest supports are those of all of them: each support of the part that
// meets the part and is not yet known to meet all is asked about (by signal
// positions ascending). False once an answer was kStopped.
bool complete_for_supports(CubeList& sets,
                           const std::function<SupportAnswer(const std::vector<uint32_t>&)>& ask);
