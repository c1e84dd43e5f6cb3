/*
 * Builds the concurrency graph by taking each event in turn, marking what is ordered with or
 * excluded by it, and reading the unmarked events as its concurrent ones. One walker serves all
 * events, since the marking resets it first.
 */
#include "resolve/transition_concurrency.h"

#include <algorithm>

#include "model/configuration.h"
#include "model/configuration_walker.h"
#include "model/stack_set.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

void mark_past_and_future(ConfigurationWalker& walker, StgEvent* e)
{
    walker.reset();
    StgEvent* const one[1] = {e};
    // The past is closed from e alone, and the exclusion then starts from the conditions e
    // produces; the calls must stay in this order.
    walker.push_events(one, one + 1);
    walker.close_past();
    walker.push_conditions(e->postset);
    walker.exclude_future();
}

std::unique_ptr<UndirectedGraph> transition_concurrency_relation(StgPrefix& prefix)
{
    auto graph = std::make_unique<UndirectedGraph>();
    const uint32_t n = static_cast<uint32_t>(prefix.transitions.size());
    // Vertices are added in transition order, so that vertex a, by_transition[a] and a
    // transition's own index all agree.
    for (StgTransition* t : prefix.transitions)
        graph->add_vertex(reinterpret_cast<uintptr_t>(t));
    std::vector<std::vector<StgEvent*>> by_transition = events_by_transition(prefix, true);
    StackSet neighbours(n);
    ConfigurationWalker walker(prefix);
    for (uint32_t a = 0; a < n; ++a) {
        neighbours.clear();
        for (StgEvent* e : by_transition[a]) {
            mark_past_and_future(walker, e);
            // Nothing filters out a itself: two concurrent events of one transition make it its
            // own neighbour.
            for (StgEvent* f : prefix.events)
                if (walker.event_marks[f->index] == 0)
                    neighbours.push(f->transition->index);
        }
        UndirectedVertex* v = graph->vertex(a);
        // Fills only v's list; the opposite direction is added when the loop reaches the other
        // transition.
        for (uint32_t i = 0; i < neighbours.size; ++i)
            v->adjacent.push_back(graph->vertex(neighbours.items[i]));
        std::sort(v->adjacent.begin(), v->adjacent.end(),
                  [](const UndirectedVertex* x, const UndirectedVertex* y) {
                      return x->index < y->index;
                  });
    }
    print_verbose(3, "\nConcurrency relation: |V|=%u |E|=%u", graph->size(), graph->edge_count());
    return graph;
}
