#pragma once
// The token game of a small STG for the tests' explicit searches: markings
// as tokens per place index.
#include <cstdint>
#include <vector>

#include "model/stg_net.h"

namespace token_game {

using Marking = std::vector<uint32_t>;

inline Marking initial_marking(const StgNet& net)
{
    Marking m(net.places.size(), 0);
    for (const StgPlace* p : net.places)
        m[p->index] = p->tokens;
    return m;
}

inline bool enabled(const StgTransition* t, const Marking& m)
{
    for (const StgPlace* p : t->preset)
        if (m[p->index] == 0)
            return false;
    return true;
}

inline Marking fire(const StgTransition* t, Marking m)
{
    for (const StgPlace* p : t->preset)
        --m[p->index];
    for (const StgPlace* p : t->postset)
        ++m[p->index];
    return m;
}

}  // namespace token_game
