/*
 * Orders the arc lists of an STG prefix, gathers events by signal or by nearness through dummy
 * events, and creates signals. The event queries hand out pointers to existing records, while the
 * signal helpers allocate new ones.
 */
#include "model/prefix_records.h"

#include <algorithm>
#include <unordered_set>

namespace {

template <class T>
void sort_unique_by_index(std::vector<T*>& list)
{
    // Equal pointers share an index, so sorting makes them adjacent for `unique`: indices 5, 2, 5
    // become 2, 5.
    std::sort(list.begin(), list.end(), node_index_less<T>);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

void sort_event_arcs(StgPrefix& prefix)
{
    for (StgEvent* e : prefix.events) {
        sort_node_array(e->preset);
        sort_node_array(e->postset);
    }
}

void sort_condition_consumers(StgPrefix& prefix)
{
    for (StgCondition* c : prefix.conditions)
        sort_node_array(c->consumers);
}

std::vector<StgEvent*>& events_of_signal(std::span<StgEvent* const> events,
                                         std::vector<StgEvent*>& out, const Signal* signal,
                                         bool include_cutoffs)
{
    for (StgEvent* e : events)
        if (e->transition->signal == signal && (include_cutoffs || !e->cutoff.is_cutoff()))
            out.push_back(e);
    return out;
}

void dummy_closure_neighbours(StgEvent* e, std::vector<StgEvent*>& preds,
                              std::vector<StgEvent*>& rivals)
{
    preds.clear();
    rivals.clear();
    if (!e->cutoff.is_cutoff())
        rivals.push_back(e);
    std::vector<const StgEvent*> stack = {e};
    // A dummy event reached through several of its conditions is expanded once; otherwise shared
    // paths would be walked repeatedly.
    std::unordered_set<const StgEvent*> walked;
    while (!stack.empty()) {
        const StgEvent* x = stack.back();
        stack.pop_back();
        for (const StgCondition* c : x->preset) {
            // An initial condition has no producer and adds no predecessor, but its consumers
            // still count as rivals below.
            if (StgEvent* p = c->producer) {
                if (event_is_dummy(p)) {
                    if (walked.insert(p).second)
                        stack.push_back(p);
                } else {
                    preds.push_back(p);
                }
            }
            // If e consumes a condition made by dummy d, the other consumers of d's preset become
            // rivals too, but not d itself.
            for (StgEvent* y : c->consumers)
                if (y != x && !y->cutoff.is_cutoff())
                    rivals.push_back(y);
        }
    }
    sort_unique_by_index(preds);
    sort_unique_by_index(rivals);
}

std::vector<Signal*>& copy_signals(std::span<Signal* const> signals, std::vector<Signal*>& out)
{
    // Copies keep their old index, which need not match their position when `out` already holds
    // signals.
    for (const Signal* s : signals)
        out.push_back(new Signal(*s));
    return out;
}

Signal* add_signal(StgNet& net, std::string_view name, SignalKind kind)
{
    Signal* s = new Signal(std::string(name), kind);
    s->index = static_cast<uint32_t>(net.signals.size());
    net.signals.push_back(s);
    return s;
}
