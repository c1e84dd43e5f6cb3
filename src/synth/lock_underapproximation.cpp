// The pairs of transitions whose occurrences alternate strictly in every
// run of the prefix, t first: kept unless some local configuration (or the
// continuation after a cut-off) shows otherwise.
#include <vector>

#include "model/configuration.h"
#include "resolve/lock_relation.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "synth/decomposition_task_base.h"

namespace {

// The local configuration of the current event, extended along postset
// consumers and rebuilt from scratch at a dead end.
struct LocalConfigurationWalk {
    explicit LocalConfigurationWalk(const StgPrefix& prefix)
        : member(prefix.events.size(), false),
          visited(prefix.events.size(), false),
          count(prefix.transitions.size(), 0)
    {
    }

    // Only the members are undone. The visited marks stay, so no event is processed twice when the
    // walk starts again elsewhere.
    void clear()
    {
        for (StgEvent* e : events) {
            member[e->index] = false;
            --count[e->transition->index];
        }
        events.clear();
    }

    // Walks backwards over the producers with an explicit stack. The member set is closed under
    // causes between calls, so the walk can stop at a member, and an event pushed twice is still
    // counted once.
    void add_past(StgEvent* e)
    {
        std::vector<StgEvent*> stack{e};
        while (!stack.empty()) {
            StgEvent* x = stack.back();
            stack.pop_back();
            if (member[x->index])
                continue;
            member[x->index] = true;
            ++count[x->transition->index];
            events.push_back(x);
            for (StgCondition* c : x->preset)
                if (c->producer != nullptr)
                    stack.push_back(c->producer);
        }
    }

    // The first unvisited consumer of e's postset, in condition and consumer
    // order.
    StgEvent* next_consumer(const StgEvent* e) const
    {
        for (const StgCondition* c : e->postset)
            for (StgEvent* f : c->consumers)
                if (!visited[f->index])
                    return f;
        return nullptr;
    }

    std::vector<StgEvent*> events;
    std::vector<bool> member;
    std::vector<bool> visited;
    std::vector<uint32_t> count;
    size_t cursor = 0;
};

// The list is taken by value because causal_closure extends it in place.
std::vector<uint32_t> closure_counts(const StgPrefix& prefix, std::vector<StgEvent*> events)
{
    std::vector<uint32_t> count(prefix.transitions.size(), 0);
    causal_closure(events);
    for (const StgEvent* e : events)
        ++count[e->transition->index];
    return count;
}

}  // namespace

// Starts with every ordered pair of different transitions and then only clears entries, so the
// order in which the events are visited does not change the result.
SccVertexList build_lock_underapproximation(const StgPrefix& prefix)
{
    const size_t n = prefix.transitions.size();
    std::vector<std::vector<bool>> kept(n, std::vector<bool>(n, true));
    for (size_t i = 0; i < n; ++i)
        kept[i][i] = false;
    LocalConfigurationWalk walk(prefix);
    StgEvent* e = nullptr;
    for (;;) {
        // Following a consumer of the last event keeps the work incremental: its past contains the
        // past of that event, so add_past adds just the difference.
        StgEvent* next = e != nullptr ? walk.next_consumer(e) : nullptr;
        if (next == nullptr) {
            // Visited marks are never taken back, so the cursor need not return, and the loop ends
            // when it has passed the last event.
            while (walk.cursor < prefix.events.size() && walk.visited[walk.cursor])
                ++walk.cursor;
            if (walk.cursor == prefix.events.size())
                break;
            next = prefix.events[walk.cursor];
            walk.clear();
        }
        e = next;
        walk.visited[e->index] = true;
        walk.add_past(e);
        const std::vector<uint32_t>& count = walk.count;
        const uint32_t t = e->transition->index;
        for (uint32_t u = 0; u < n; ++u) {
            if (u == t)
                continue;
            // Here t has just fired last. With t first in the pair it must lead u by one, and with
            // u first the counts must be equal. In the run t u t the counts of t and u go 1 0, 1
            // 1, 2 1, so (t, u) stays while (u, t) falls at the first event.
            if (count[t] != count[u] + 1)
                kept[t][u] = false;
            if (count[u] != count[t])
                kept[u][t] = false;
        }
        if (!e->cutoff.is_cutoff())
            continue;
        if (e->cutoff.state() == CUTOFF_UNKNOWN) {
            // No correspondent to compare phases with: keep nothing that the
            // continuation could break.
            for (auto& row : kept)
                row.assign(n, false);
            continue;
        }
        const std::vector<uint32_t> other =
            closure_counts(prefix, cutoff_correspondents(e->cutoff));
        // Behaviour after the cut-off repeats that after its correspondents, so the lead of i over
        // j must agree at both. Counts 2 and 1 against 1 and 0 keep the pair, against 1 and 1 they
        // clear it. The subtraction is signed because j may lead.
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j)
                if (i != j && static_cast<int64_t>(count[i]) - count[j] !=
                                  static_cast<int64_t>(other[i]) - other[j])
                    kept[i][j] = false;
    }
    // The vertices are all made before the edges, which are plain pointers to vertices owned by
    // the list.
    SccVertexList graph;
    for (size_t i = 0; i < n; ++i) {
        auto v = std::make_unique<SccVertex>();
        v->number = static_cast<int32_t>(i);
        v->payload = prefix.transitions[i];
        graph.push_back(std::move(v));
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (kept[i][j]) {
                graph[i]->out_neighbours.push_back(graph[j].get());
                graph[j]->in_neighbours.push_back(graph[i].get());
            }
    print_verbose(
        6, [&] { return "\nUnderapproximation of the lock relation:\n" + lock_graph_text(graph); });
    return graph;
}

const SccVertexList& DecompositionTaskBase::lock_underapproximation_graph()
{
    // An empty list stands for not built yet.
    if (lock_underapproximation_.empty())
        lock_underapproximation_ = build_lock_underapproximation(model());
    return lock_underapproximation_;
}
