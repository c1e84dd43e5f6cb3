/*
 * Builds the flat net tables by appending nodes and recording each arc at both of its ends. A
 * node's id is its position in its vector, returned by the add calls and used without a bounds
 * check by the connect calls. Arcs may arrive in any order and more than once, so sort_arcs has to
 * run after the last one for the lists to be ascending and free of repeats.
 */
#include "unfold/unfold_net.h"

#include <algorithm>
#include <functional>

uint32_t UnfoldNet::add_place(const std::string& name, uint32_t tokens)
{
    places.push_back(PlaceInfo{name, tokens, {}, {}});
    return static_cast<uint32_t>(places.size() - 1);
}

uint32_t UnfoldNet::add_transition(const std::string& name, uint32_t signal, bool dummy)
{
    TransitionInfo t;
    t.name = name;
    t.signal = dummy ? 0 : signal;
    t.dummy = dummy;
    // Signal 4 on an empty net makes the count 5, even if ids 0 to 3 are never used.
    if (!dummy && signal >= signal_count)
        signal_count = signal + 1;
    transitions.push_back(std::move(t));
    return static_cast<uint32_t>(transitions.size() - 1);
}

void UnfoldNet::connect_place_to_transition(uint32_t p, uint32_t t)
{
    places[p].postset.push_back(t);
    transitions[t].preset.push_back(p);
}

void UnfoldNet::connect_transition_to_place(uint32_t t, uint32_t p)
{
    transitions[t].postset.push_back(p);
    places[p].preset.push_back(t);
}

// A list already ascending without repeats (a loaded STG's) is kept as is.
static void sort_unique(std::vector<uint32_t>& v)
{
    // greater_equal also stops at equal neighbours, so 1, 2, 2 is not taken as already done.
    if (std::adjacent_find(v.begin(), v.end(), std::greater_equal<uint32_t>()) == v.end())
        return;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

void UnfoldNet::sort_arcs()
{
    for (PlaceInfo& p : places) {
        sort_unique(p.preset);
        sort_unique(p.postset);
    }
    for (TransitionInfo& t : transitions) {
        sort_unique(t.preset);
        sort_unique(t.postset);
    }
}
