#pragma once
// Sets of events of a small STG prefix as plain lists, for brute-force
// checks: membership, conflicts, local configurations and the
// configurations themselves.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "model/prefix.h"

using StgEvents = std::vector<StgEvent*>;

inline bool contains(const StgEvents& set, const StgEvent* e)
{
    return std::find(set.begin(), set.end(), e) != set.end();
}

// No condition is consumed by two events of the set.
inline bool conflict_free(const StgEvents& events)
{
    std::set<const StgCondition*> consumed;
    for (const StgEvent* e : events)
        for (const StgCondition* c : e->preset)
            if (!consumed.insert(c).second)
                return false;
    return true;
}

// e and its causal past, e first, in the order of a breadth-first search
// (independent of the model layer's closure).
inline StgEvents local_events(StgEvent* e)
{
    StgEvents out = {e};
    for (size_t i = 0; i < out.size(); ++i)
        for (const StgCondition* c : out[i]->preset)
            if (c->producer != nullptr && !contains(out, c->producer))
                out.push_back(c->producer);
    return out;
}

// a followed by the events of b not in a.
inline StgEvents union_of(StgEvents a, const StgEvents& b)
{
    for (StgEvent* e : b)
        if (!contains(a, e))
            a.push_back(e);
    return a;
}

// Every causally closed, conflict-free set of events that are not cut-offs,
// each in index order.
inline std::vector<StgEvents> cutoff_free_configurations(const StgPrefix& prefix)
{
    StgEvents candidates;
    for (StgEvent* e : prefix.events)
        if (!e->cutoff.is_cutoff())
            candidates.push_back(e);
    std::vector<StgEvents> out;
    for (uint32_t mask = 0; mask < (1u << candidates.size()); ++mask) {
        StgEvents c;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (mask & (1u << i))
                c.push_back(candidates[i]);
        bool closed = conflict_free(c);
        for (const StgEvent* e : c)
            for (const StgCondition* x : e->preset)
                closed = closed && (x->producer == nullptr || contains(c, x->producer));
        if (closed)
            out.push_back(c);
    }
    return out;
}
