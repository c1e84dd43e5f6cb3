#pragma once
// The deadlocked configurations of a small prefix or merged process without
// cut-off events, by explicit search over its safe runs.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

// The deadlocked configurations (sorted event indices) of `model`: every
// event fires at most once, finds its preset marked and marks no condition
// marked before; a state is dead when no event has its whole preset marked.
// `initially_marked` tells the conditions of the initial cut. In an
// occurrence net every run is safe and fires each event at most once, so
// there the search is the plain token game.
template <class Model, class InitiallyMarked>
std::set<std::vector<uint32_t>> explicit_safe_run_deadlocks(const Model& model,
                                                            InitiallyMarked initially_marked)
{
    struct State {
        std::vector<uint8_t> marked, ever;
        std::vector<uint32_t> fired;  // sorted
    };
    State start{std::vector<uint8_t>(model.conditions.size(), 0), {}, {}};
    for (const auto* c : model.conditions)
        start.marked[c->index] = initially_marked(c) ? 1 : 0;
    start.ever = start.marked;
    std::set<std::vector<uint32_t>> seen{start.fired};
    std::vector<State> stack{start};
    std::set<std::vector<uint32_t>> dead;
    while (!stack.empty()) {
        State s = stack.back();
        stack.pop_back();
        bool any = false;
        for (const auto* e : model.events) {
            bool enabled = true;
            for (const auto* c : e->preset)
                enabled = enabled && s.marked[c->index];
            if (!enabled)
                continue;
            any = true;
            if (std::binary_search(s.fired.begin(), s.fired.end(), e->index))
                continue;
            State next = s;
            for (const auto* c : e->preset)
                next.marked[c->index] = 0;
            bool safe = true;
            for (const auto* c : e->postset) {
                safe = safe && !next.marked[c->index] && !next.ever[c->index];
                next.marked[c->index] = next.ever[c->index] = 1;
            }
            if (!safe)
                continue;
            next.fired.insert(std::lower_bound(next.fired.begin(), next.fired.end(), e->index),
                              e->index);
            if (seen.insert(next.fired).second)
                stack.push_back(next);
        }
        if (!any)
            dead.insert(s.fired);
    }
    return dead;
}
