/*
 * Walks the events of a prefix and settles, for each one of a non-dummy signal, whether it rises
 * or falls, while working out initial values that were left unknown. The walker keeps one
 * configuration that grows along a causal chain and is emptied when the chain ends, so that its
 * per-transition counts tell how many edges of a signal precede the current event. The parity of
 * that number and the initial value give the signal's level before the event, against which
 * explicit signs are checked. Signal lookup and the texts of messages and of the initial state
 * stand beside this.
 */
#include "model/stg_check.h"

#include <algorithm>

#include "runtime/messages.h"
#include "model/configuration.h"
#include "model/stg_transition_utils.h"

namespace {

// The signs passed in here were already set to plus or minus by the walk; a toggle would come out
// as plus.
TransitionSign opposite(TransitionSign sign)
{
    return sign == SIGN_PLUS ? SIGN_MINUS : SIGN_PLUS;
}

// What a signal's initial value rests on while the walk goes on.
struct Assumption {
    bool active = false;             // the value 0 was assumed, not read
    bool confirmed = false;          // an explicit edge was found consistent with it
    std::vector<StgEvent*> decided;  // toggle events whose edge follows from it
};

}  // namespace

void init_event_walker(EventWalker& walker, const StgPrefix& prefix)
{
    uint32_t events = static_cast<uint32_t>(prefix.events.size());
    walker.prefix = &prefix;
    walker.scratch = StackSet(events);
    walker.current = nullptr;
    walker.configuration.clear();
    walker.members = BitVector(events);
    walker.transition_counts.assign(prefix.transitions.size(), 0);
    walker.visited = BitVector(events);
    walker.scan_position = 0;
    // The walks below read only these flat tables, not the event records.
    walker.event_transitions.resize(events);
    // One entry more than there are events, so that the range of the last event also has an end.
    walker.producers_begin.resize(size_t(events) + 1);
    walker.producer_indices.clear();
    for (uint32_t i = 0; i < events; ++i) {
        const StgEvent* e = prefix.events[i];
        walker.event_transitions[i] = e->transition->index;
        walker.producers_begin[i] = static_cast<uint32_t>(walker.producer_indices.size());
        for (const StgCondition* c : e->preset)
            if (c->producer)
                walker.producer_indices.push_back(c->producer->index);
    }
    walker.producers_begin[events] = static_cast<uint32_t>(walker.producer_indices.size());
    // Moves to the first event at once; for an empty prefix current stays null and the walk is
    // over.
    event_walker_next(walker);
}

void extend_to_local_configuration(EventWalker& walker, StgEvent* event)
{
    // The configuration must already be closed under causes: the search stops at a member, since
    // everything before it is then present too. An event reached over several conditions is
    // counted once, because its second push into scratch fails.
    std::vector<uint32_t>& stack = walker.stack;
    auto meet = [&](uint32_t e) {
        if (walker.members.test(e) || !walker.scratch.push(e))
            return;
        ++walker.transition_counts[walker.event_transitions[e]];
        stack.push_back(e);
    };
    meet(event->index);
    while (!stack.empty()) {
        uint32_t e = stack.back();
        stack.pop_back();
        for (uint32_t k = walker.producers_begin[e]; k < walker.producers_begin[e + 1]; ++k)
            meet(walker.producer_indices[k]);
    }
    for (uint32_t i = 0; i < walker.scratch.size; ++i) {
        uint32_t index = walker.scratch.items[i];
        walker.configuration.push_back(index);
        walker.members.set(index);
    }
    walker.scratch.clear();
}

void event_walker_next(EventWalker& walker)
{
    StgEvent* next = nullptr;
    // A consumer of the current postset has the whole current configuration among its causes, so
    // adding what is missing gives exactly its local configuration, with nothing to undo.
    if (walker.current) {
        for (StgCondition* c : walker.current->postset) {
            for (StgEvent* e : c->consumers)
                if (!walker.visited.test(e->index)) {
                    next = e;
                    break;
                }
            if (next)
                break;
        }
    }
    if (!next) {
        const auto& events = walker.prefix->events;
        // Visited bits are not cleared during a walk, so the position need not go back and all
        // scans together pass over the prefix once.
        while (walker.scan_position < events.size() && walker.visited.test(walker.scan_position))
            ++walker.scan_position;
        if (walker.scan_position == events.size()) {
            walker.current = nullptr;
            return;
        }
        next = events[walker.scan_position];
        // Undo the configuration event by event: the cost follows its size,
        // not the size of the prefix.
        for (uint32_t e : walker.configuration) {
            walker.members.clear(e);
            --walker.transition_counts[walker.event_transitions[e]];
        }
        walker.configuration.clear();
    }
    extend_to_local_configuration(walker, next);
    walker.visited.set(next->index);
    walker.current = next;
}

void destroy_event_walker(EventWalker& walker)
{
    walker = EventWalker();
}

std::string inconsistency_message(const StgEvent* event)
{
    std::vector<StgEvent*> trace = local_configuration(const_cast<StgEvent*>(event));
    return inconsistent_stg_message(event->transition->signal->name, format_event_labels(trace));
}

void report_inconsistency(const StgEvent* event)
{
    report_error(inconsistency_message(event));
}

bool check_stg(StgPrefix& prefix)
{
    for (Signal* s : prefix.signals)
        if (signal_is_dummy(s) && s->initial_value != VALUE_UNKNOWN) {
            report_warning(dummy_signal_value_message(s->name));
            s->initial_value = VALUE_UNKNOWN;
        }
    std::vector<TransitionList> by_signal = transitions_by_signal(prefix, false);
    std::vector<Assumption> assumptions(prefix.signals.size());

    EventWalker walker;
    for (init_event_walker(walker, prefix); walker.current; event_walker_next(walker)) {
        StgEvent* e = walker.current;
        StgTransition* t = e->transition;
        Signal* s = t->signal;
        if (signal_is_dummy(s)) {
            // Changing the sign along with the warning keeps further events of the same transition
            // from repeating it.
            if (t->sign != SIGN_TOGGLE) {
                report_warning(dummy_transition_sign_message(t->name));
                t->sign = SIGN_TOGGLE;
            }
            continue;
        }
        // k counts the signal's events in the local configuration, the current one included, so k
        // - 1 lie before it. With k = 2 one edge has gone by, and the level before this event is
        // the reverse of the initial value.
        uint32_t k = 0;
        for (const StgTransition* st : by_signal[s->index])
            k += walker.transition_counts[st->index];
        bool odd = (k - 1) % 2 == 1;
        Assumption& assumption = assumptions[s->index];
        if (s->initial_value == VALUE_UNKNOWN) {
            // With nothing known, a toggle assumes 0 at the start: with no earlier edge it rises,
            // with one it falls. The event is remembered because a later explicit edge may
            // overturn the assumption.
            if (t->sign == SIGN_TOGGLE) {
                e->sign = odd ? SIGN_MINUS : SIGN_PLUS;
                s->initial_value = VALUE_0;
                assumption.active = true;
                assumption.decided.push_back(e);
            } else {
                e->sign = t->sign;
                // An explicit edge fixes the initial value by counting back. A + needs 0 just
                // before it; with one earlier edge the signal must have started at 1, with two at
                // 0.
                int needed = t->sign == SIGN_PLUS ? 0 : 1;
                s->initial_value = static_cast<SignalValue>(odd ? 1 - needed : needed);
            }
            continue;
        }
        int before = odd ? 1 - s->initial_value : s->initial_value;
        if (t->sign == SIGN_TOGGLE) {
            e->sign = before == 0 ? SIGN_PLUS : SIGN_MINUS;
            if (assumption.active)
                assumption.decided.push_back(e);
            continue;
        }
        e->sign = t->sign;
        bool consistent = (t->sign == SIGN_PLUS) == (before == 0);
        if (consistent) {
            if (assumption.active)
                assumption.confirmed = true;
            continue;
        }
        // The assumed value can be reversed only while no explicit edge has
        // been found consistent with it; every edge decided under it is then
        // reversed, so that all of the signal's edges agree with the new value.
        if (assumption.active && !assumption.confirmed) {
            s->initial_value = s->initial_value == VALUE_0 ? VALUE_1 : VALUE_0;
            for (StgEvent* decided : assumption.decided)
                decided->sign = opposite(decided->sign);
            // Clearing the assumption makes the new value final: the next contradiction is an
            // error, and the warning about an assumed 0 is not given for this signal.
            assumption = Assumption();
            continue;
        }
        report_inconsistency(e);
        destroy_event_walker(walker);
        return false;
    }
    destroy_event_walker(walker);

    // Warned about only after the walk, when no later edge can reverse the assumption any more.
    for (const Signal* s : prefix.signals)
        if (assumptions[s->index].active)
            report_warning("signal " + s->name + " is assigned initial value 0");
    // A value still unknown here means that the walk met no event of the signal.
    for (Signal* s : prefix.signals)
        if (!signal_is_dummy(s) && s->initial_value == VALUE_UNKNOWN) {
            s->initial_value = VALUE_0;
            report_warning("signal " + s->name + " is dead");
            report_warning("signal " + s->name + " is assigned initial value 0");
        }
    return true;
}

size_t find_signal_name_end(std::string_view name)
{
    // "a+/2" gives 1, and a bare "a" gives npos.
    return name.find_first_of("+-~/");
}

Signal* find_signal(const StgNet& net, std::string_view name)
{
    // The table is ordered by kind first, so a name of unknown kind needs a binary search in each
    // kind's range. The signals must be sorted and the boundaries current. A name present under
    // two kinds yields the one of the lower kind.
    const uint32_t bounds[5] = {0, net.outputs_begin, net.internals_begin, net.dummies_begin,
                                static_cast<uint32_t>(net.signals.size())};
    for (int kind = 0; kind < 4; ++kind) {
        Signal probe(std::string(name), static_cast<SignalKind>(kind));
        auto first = net.signals.begin() + bounds[kind];
        auto last = net.signals.begin() + bounds[kind + 1];
        auto it = std::lower_bound(first, last, &probe, signal_less);
        if (it != last && (*it)->kind == probe.kind && (*it)->name == probe.name)
            return *it;
    }
    return nullptr;
}

std::string format_initial_state(const StgNet& net)
{
    std::string text;
    for (uint32_t i = 0; i < net.dummies_begin; ++i) {
        if (i)
            text += ' ';
        // An unknown value is marked like a 0; signals a at 0 and b at 1 give "!a b".
        if (net.signals[i]->initial_value != VALUE_1)
            text += '!';
        text += net.signals[i]->name;
    }
    return text;
}

std::string dummy_transition_sign_message(const std::string& name)
{
    return "dummy transition " + name + " cannot have sign";
}

std::string dummy_signal_value_message(const std::string& name)
{
    return "dummy signal " + name + " has an initial value distinct from '?'";
}

std::string multiple_type_modifiers_message(const std::string& name)
{
    return "signal " + name + " is declared with multiple type modifiers";
}

std::string inconsistent_stg_message(const std::string& signal_name, const std::string& trace)
{
    return "the STG is inconsistent, signal " + signal_name + "; trace:\n" + trace;
}
