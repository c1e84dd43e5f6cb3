/*
 * Pairs each event of a reduction's target with the source events left unmarked once the past and
 * future of that event are marked. Events are first grouped by transition, then a walker is marked
 * once per target event and its marks are read for each adjacent reduction that shares the target.
 * The lists are filled out of order and sorted last, so the result doesn't depend on the order of
 * the walk.
 */
#include "resolve/reduction_instances.h"

#include <algorithm>
#include <cassert>

#include "model/configuration.h"
#include "model/configuration_walker.h"
#include "resolve/node_order.h"
#include "resolve/transition_concurrency.h"

namespace {

bool reduction_instance_less(const ReductionInstance& a, const ReductionInstance& b)
{
    if (a.target_event->index != b.target_event->index)
        return a.target_event->index < b.target_event->index;
    if (a.concurrent_events.size() != b.concurrent_events.size())
        return a.concurrent_events.size() < b.concurrent_events.size();
    return node_ids_less(a.concurrent_events, b.concurrent_events);
}

}  // namespace

std::vector<ReductionInstanceList> compute_reduction_instances(
    const std::vector<const ConcurrencyReduction*>& reductions, const StgPrefix& prefix)
{
    std::vector<ReductionInstanceList> lists(reductions.size());
    std::vector<std::vector<StgEvent*>> by_transition = events_by_transition(prefix, true);
    // A transition without an entry in the table yields a shared empty list, so callers can loop
    // over the result without a check.
    auto events_of = [&](const StgTransition* t) -> const std::vector<StgEvent*>& {
        static const std::vector<StgEvent*> none;
        assert(t != nullptr && t->index < by_transition.size());
        return t != nullptr && t->index < by_transition.size() ? by_transition[t->index] : none;
    };
    ConfigurationWalker walker(prefix);
    for (size_t i = 0; i < reductions.size(); ++i) {
        const StgTransition* target = reductions[i]->target;
        // The first reduction of a run with one target fills the lists of the whole run. With
        // targets t, t, u, i=0 fills lists 0 and 1, i=1 is skipped and i=2 fills list 2.
        if (i > 0 && reductions[i - 1]->target->index == target->index)
            continue;
        for (StgEvent* e : events_of(target)) {
            // The marks depend on e alone, so one marking serves each reduction of the run.
            mark_past_and_future(walker, e);
            for (size_t j = i;
                 j < reductions.size() && reductions[j]->target->index == target->index; ++j) {
                std::vector<StgEvent*> concurrent;
                for (const StgTransition* s : reductions[j]->sources)
                    for (StgEvent* x : events_of(s))
                        if (walker.event_marks[x->index] == 0)
                            concurrent.push_back(x);
                // A target event with no concurrent source event gives no instance, so a
                // reduction's list can stay empty.
                if (concurrent.empty())
                    continue;
                std::sort(concurrent.begin(), concurrent.end(), node_index_less<StgEvent>);
                lists[j].push_back(ReductionInstance{reductions[j], std::move(concurrent), e});
            }
        }
    }
    for (ReductionInstanceList& list : lists)
        std::sort(list.begin(), list.end(), reduction_instance_less);
    return lists;
}
