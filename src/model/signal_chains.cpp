/*
 * Links events of a non-dummy signal to the nearest earlier event of that signal, then follows
 * those links to collect the stretches in which each signal is high. A rising event opens a
 * record; a falling event finds its record through its predecessor or, having none, through the
 * signal's initial value. The event signs must be settled before the grouping starts.
 */
#include "model/signal_chains.h"

#include <cstdlib>

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "model/configuration.h"
#include "model/stg_check.h"

std::vector<StgEvent*> same_signal_predecessors(const StgPrefix& prefix)
{
    const size_t n = prefix.events.size();
    std::vector<StgEvent*> predecessor(n, nullptr);
    std::vector<char> computed(n, 0);
    std::vector<StgEvent*> last(prefix.dummies_begin);
    // The signals that the last walk set: only they are cleared, so that a
    // walk costs its local configuration, not the signal count.
    std::vector<uint32_t> touched;
    // Starting from the last event lets one walk settle many: whatever a walk passes through is
    // marked computed and starts no walk of its own.
    for (size_t i = n; i-- > 0;) {
        StgEvent* e = prefix.events[i];
        if (computed[i])
            continue;
        computed[i] = 1;
        if (event_is_dummy(e))
            continue;
        for (uint32_t s : touched)
            last[s] = nullptr;
        touched.clear();
        for (StgEvent* x : local_configuration(e)) {
            if (event_is_dummy(x))
                continue;
            const uint32_t s = x->transition->signal->index;
            StgEvent*& last_of_signal = last[s];
            if (last_of_signal == nullptr)
                touched.push_back(s);
            predecessor[x->index] = last_of_signal;
            computed[x->index] = 1;
            last_of_signal = x;
        }
    }
    return predecessor;
}

SignalChains group_events_into_signal_chains(const StgPrefix& prefix)
{
    const std::vector<StgEvent*> predecessor = same_signal_predecessors(prefix);
    SignalChains chains(prefix.dummies_begin);
    std::vector<StgCondition*> initial_record(prefix.dummies_begin, nullptr);
    std::vector<StgCondition*> record_of_event(prefix.events.size(), nullptr);
    for (uint32_t i = 0; i < prefix.dummies_begin; ++i) {
        if (prefix.signals[i]->initial_value != VALUE_1)
            continue;
        chains[i].push_back(std::make_unique<StgCondition>());
        initial_record[i] = chains[i].back().get();
    }
    for (StgEvent* e : prefix.events) {
        if (e->cutoff.is_cutoff() || event_is_dummy(e))
            continue;
        const uint32_t s = e->transition->signal->index;
        if (e->sign == SIGN_PLUS) {
            chains[s].push_back(std::make_unique<StgCondition>());
            // The raw pointer stays valid when the chain grows, because each record is a separate
            // heap object.
            StgCondition* record = chains[s].back().get();
            record->producer = e;
            record_of_event[e->index] = record;
            continue;
        }
        const StgEvent* before = predecessor[e->index];
        // For a signal starting at 1 with edges -, +, -, the first fall joins the initial record
        // and the second joins that of the + before it. A falling predecessor has no record, so
        // two falls in a row end in the fatal report.
        StgCondition* record = before ? record_of_event[before->index] : initial_record[s];
        if (record == nullptr) {
            report_fatal_and_exit(inconsistency_message(e));
        }
        record->consumers.append(e);
    }
    return chains;
}
