/*
 * Decides by operations on index-sorted event sets whether an inserted transition's occurrence
 * meets a conflict core and whether it fits between two configurations. The overloads taking event
 * sets do the work; those taking an instance first derive its source and target events and pass
 * them on. The list version joins the touch test with the fit test, tried in both directions. Sets
 * are copied before they are changed, so the caller's cores and instances stay as they were.
 */
#include "resolve/core_instance_tests.h"

#include "model/configuration.h"
#include "resolve/instance_events.h"

namespace {

bool meets(const EventSet& a, const EventSet& b)
{
    return sorted_nodes_intersect(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

bool insertion_touches_core(const EventSet& sources, const EventSet& targets,
                            const ConflictCore& core)
{
    // The sources are tried as they stand first, which saves the copy and the replacement when
    // they already meet the core.
    if (meets(sources, core.difference))
        return true;
    EventSet replaced = sources;
    replace_dummy_events_by_predecessors(replaced);
    return meets(replaced, core.difference) || meets(targets, core.difference);
}

bool insertion_compatible_with_pair(const EventSet& a, const EventSet& sources,
                                    const EventSet& targets, const EventSet& b)
{
    if (meets(targets, a) || in_conflict_with_closure(a, sources))
        return false;
    EventSet p = sources;
    replace_dummy_events_by_predecessors(p);
    causal_closure(p);
    // p keeps only what must still fire after a. With a = {1,2} and sources {4} whose closure is
    // {1,2,3,4}, p becomes {3,4}.
    subtract_sorted_ids(p, a);
    if (meets(p, b) || in_conflict_with_closure(b, p))
        return false;
    // The two parts are disjoint by the test above, so no event appears twice; they are joined end
    // to end, not merged by index.
    p.insert(p.end(), b.begin(), b.end());
    return is_configuration(p);
}

bool core_compatible_with_events(const EventSet& a, const ConflictCore& core)
{
    // Conflict is tested first; only then is the closure built and a removed from it, so events
    // that a already holds need not belong to the core.
    if (in_conflict_with_closure(a, core.difference))
        return false;
    EventSet closure = core.difference;
    causal_closure(closure);
    subtract_sorted_ids(closure, a);
    return non_dummy_events_within(closure, core);
}

bool insertion_node_marked(const SignalInsertion& insertion, const BitVector& bits)
{
    switch (insertion.kind) {
        case INSERT_BEFORE:
        case INSERT_AFTER:
        case INSERT_CONCURRENT:
            return bits.test(insertion.t->index);
        case INSERT_GENERAL:
            break;
    }
    return false;
}

bool insertion_touches_core(StgPrefix& prefix, const InsertionInstance& instance,
                            const ConflictCore& core)
{
    return insertion_touches_core(insertion_source_events(instance),
                                  insertion_target_events(instance, prefix), core);
}

bool insertion_compatible_with_pair(StgPrefix& prefix, const EventSet& a,
                                    const InsertionInstance& instance, const EventSet& b)
{
    return insertion_compatible_with_pair(a, insertion_source_events(instance),
                                          insertion_target_events(instance, prefix), b);
}

bool any_insertion_touches_core(const StgPrefix& prefix, const InsertionInstanceList& instances,
                                const ConflictCore& touch_core, const ConflictCore& core)
{
    // One instance must pass both tests: an instance that touches and another that fits do not add
    // up to a match.
    for (const InsertionInstance& r : instances) {
        const EventSet sources = insertion_source_events(r);
        const EventSet targets = insertion_target_events(r, prefix);
        if (insertion_touches_core(sources, targets, touch_core) &&
            (insertion_compatible_with_pair(core.smaller_events, sources, targets,
                                            core.larger_events) ||
             insertion_compatible_with_pair(core.larger_events, sources, targets,
                                            core.smaller_events)))
            return true;
    }
    return false;
}
