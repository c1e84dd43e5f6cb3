/*
 * Finds which signals trigger each output and internal signal by collecting, for its rising and
 * its falling events apart, the signals of the events that must have occurred to enable them.
 */
#include "synth/trigger_lists.h"

#include <algorithm>

#include "encode/enabling_sets.h"
#include "model/configuration.h"
#include "model/stack_set.h"

namespace {

std::vector<Signal*> sorted_signals(const StgPrefix& prefix, const StackSet& set)
{
    std::vector<Signal*> signals;
    for (uint32_t k = 0; k < set.size; ++k)
        signals.push_back(prefix.signals[set.items[k]]);
    std::sort(signals.begin(), signals.end(), signal_less);
    return signals;
}

}  // namespace

std::vector<TriggerLists> compute_trigger_lists(const StgPrefix& prefix,
                                                const EventPredicate& dummy_predicate)
{
    const auto events = events_by_signal(prefix, true);
    const uint32_t signal_count = static_cast<uint32_t>(prefix.signals.size());
    // An empty predicate looks through nothing; it is tested first so that it is not called.
    auto look_through = [&dummy_predicate](const StgEvent* x) {
        return dummy_predicate && dummy_predicate(x);
    };
    std::vector<TriggerLists> lists;
    std::vector<StgEvent*> required;
    std::vector<StgEvent*> excluded;
    StackSet plus(signal_count);
    StackSet minus(signal_count);
    for (uint32_t s = prefix.outputs_begin; s < prefix.dummies_begin; ++s) {
        plus.clear();
        minus.clear();
        for (StgEvent* e : events[s]) {
            StackSet& target = e->sign == SIGN_PLUS ? plus : minus;
            // Only the required events, those whose presence enables e, give triggers.
            collect_enabling_sets(e, look_through, required, excluded);
            for (const StgEvent* t : required)
                target.push(t->transition->signal->index);
        }
        TriggerLists list;
        list.set_triggers = sorted_signals(prefix, plus);
        list.reset_triggers = sorted_signals(prefix, minus);
        // plus becomes the union here, so set_triggers must be taken first: with plus {a, b} and
        // minus {b, c}, all_triggers is {a, b, c}.
        for (uint32_t k = 0; k < minus.size; ++k)
            plus.push(minus.items[k]);
        list.all_triggers = sorted_signals(prefix, plus);
        lists.push_back(std::move(list));
    }
    return lists;
}
