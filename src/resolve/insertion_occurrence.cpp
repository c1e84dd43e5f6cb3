/*
 * Derives how often an inserted transition has fired in a configuration from the firing counts of
 * the existing transitions, without building new events. The insertion's kind picks the rule: t's
 * count, t's count or one less, or the highest count among the targets. The count, configuration
 * and member arguments have to describe the same set of events.
 */
#include "resolve/insertion_occurrence.h"

#include <algorithm>
#include <cassert>

#include "resolve/node_order.h"

namespace {

uint32_t count_of(const std::vector<uint32_t>& count, const StgTransition* t)
{
    assert(t->index < count.size());
    return t->index < count.size() ? count[t->index] : 0;
}

}  // namespace

uint32_t insertion_occurrence_count(const SignalInsertion& insertion,
                                    const std::vector<uint32_t>& count,
                                    const std::vector<StgEvent*>& configuration,
                                    const std::unordered_set<const StgEvent*>& members)
{
    switch (insertion.kind) {
        case INSERT_BEFORE:
        case INSERT_CONCURRENT:
            return count_of(count, insertion.t);
        case INSERT_AFTER: {
            uint32_t n = count_of(count, insertion.t);
            // The configuration is sorted by index, so searching from the back finds the event of
            // t with the greatest index.
            auto last = std::find_if(
                configuration.rbegin(), configuration.rend(),
                [&](const StgEvent* e) { return e->transition->index == insertion.t->index; });
            if (last == configuration.rend())
                return n;
            for (const StgCondition* c : (*last)->postset) {
                if (!sorted_nodes_contain(insertion.places, c->place->index))
                    continue;
                // One consumer inside the configuration is enough: the new event must have fired
                // to hand the token on.
                for (const StgEvent* y : c->consumers)
                    if (members.count(y) != 0)
                        return n;
            }
            // With n = 2 and no token of the last t passed on, the result is 1. The test keeps the
            // unsigned value from wrapping at 0.
            return n > 0 ? n - 1 : 0;
        }
        default: {
            // Counts 1 and 3 for two targets give 3; an empty target list gives 0.
            uint32_t best = 0;
            for (const StgTransition* d : insertion.targets)
                best = std::max(best, count_of(count, d));
            return best;
        }
    }
}
