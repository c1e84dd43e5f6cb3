#pragma once
// Small STGs of the concurrency-reduction tests, in the text of
// unfold_test::build_stg, and reductions on them named by transition.
#include <algorithm>
#include <vector>

#include "net_behaviour.h"
#include "resolve/concurrency_reduction.h"

namespace reduction_stgs {

// a and b concurrent, c joins them.
inline const char* const kParallel = R"(
a+: p0 -> p1
b+: p2 -> p3
c+: p1 p3 -> p4 p5
a-: p4 -> p6
b-: p5 -> p7
c-: p6 p7 -> p0 p2
marking: p0 p2
)";

// t+ concurrent with a choice between a u branch and a v branch.
inline const char* const kChoice = R"(
a+: p0 -> p1 p2
u+: p1 -> p3
u-: p3 -> p5
v+: p1 -> p4
v-: p4 -> p5
t+: p2 -> p6
a-: p5 p6 -> p7
t-: p7 -> p0
marking: p0
)";

// The reduction from the named sources (kept sorted by index, as the
// system's records are) to the named target.
inline ConcurrencyReduction reduction(const StgNet& net, const std::vector<const char*>& sources,
                                      const char* target, bool marked = false)
{
    ConcurrencyReduction r;
    for (const char* s : sources)
        r.sources.push_back(behaviour::transition(net, s));
    std::sort(r.sources.begin(), r.sources.end(),
              [](const StgTransition* a, const StgTransition* b) { return a->index < b->index; });
    r.target = behaviour::transition(net, target);
    r.marked = marked;
    return r;
}

// The same reduction on a copy of its net (transitions found by index).
inline ConcurrencyReduction same_in(const ConcurrencyReduction& r, const StgNet& copy)
{
    ConcurrencyReduction same = r;
    for (StgTransition*& s : same.sources)
        s = copy.transitions[s->index];
    same.target = copy.transitions[r.target->index];
    return same;
}

}  // namespace reduction_stgs
