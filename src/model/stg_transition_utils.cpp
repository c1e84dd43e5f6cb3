/*
 * Finds the transitions next to a given one by going through the places between them, and looks
 * past dummies to the nearest other transitions. for_each_neighbour does the walking in either
 * direction, and replace_dummies runs it over a worklist that grows while it is scanned. The
 * neighbour sets leave sorted by index, so callers can search them by bisection. Trigger signals
 * combine these steps per transition and tidy the lists per signal at the end.
 */
#include "model/stg_transition_utils.h"

#include <unordered_set>

namespace {

void sort_unique(TransitionList& list)
{
    // unique drops only adjacent equal pointers, so the sort has to come first.
    std::sort(list.begin(), list.end(), node_index_less<StgTransition>);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Producers (upstream) or consumers (downstream) of t's places.
template <class Visit>
void for_each_neighbour(const StgTransition* t, bool upstream, Visit visit)
{
    for (const StgPlace* p : upstream ? t->preset : t->postset)
        for (StgTransition* u : upstream ? p->preset : p->postset)
            visit(u);
}

void replace_dummies(TransitionList& list, bool upstream)
{
    // The seen set lets a neighbour enter the list only once, so a cycle of dummies ends. Take a
    // dummy d with producers a and dummy e, where e has producer a: {d} grows to {d, a, e}, a is
    // not added again, and {a} remains.
    std::unordered_set<StgTransition*> seen(list.begin(), list.end());
    std::vector<char> removed(list.size(), 0);
    // The loop goes by index because push_back may move the list's storage; removed grows in step
    // with the list.
    for (size_t i = 0; i < list.size(); ++i) {
        StgTransition* t = list[i];
        if (!transition_is_dummy(t))
            continue;
        removed[i] = 1;
        for_each_neighbour(t, upstream, [&](StgTransition* u) {
            if (seen.insert(u).second) {
                list.push_back(u);
                removed.push_back(0);
            }
        });
    }
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (!removed[i])
            list[kept++] = list[i];
    list.resize(kept);
    sort_unique(list);
}

bool has_input(const TransitionList& list)
{
    return std::any_of(list.begin(), list.end(),
                       [](const StgTransition* t) { return t->signal->kind == SIGNAL_INPUT; });
}

}  // namespace

std::vector<TransitionList> transitions_by_signal(const StgNet& net, bool include_dummies)
{
    // The shorter table relies on non-dummy signals having the indices below dummies_begin; any
    // other order would index past its end.
    std::vector<TransitionList> lists(include_dummies ? net.signals.size() : net.dummies_begin);
    for (StgTransition* t : net.transitions)
        if (include_dummies || !transition_is_dummy(t))
            lists[t->signal->index].push_back(t);
    return lists;
}

TransitionList transition_predecessors(const StgTransition* t)
{
    // Counts arcs, so total is an upper bound: a producer feeding two places of the preset counts
    // twice.
    size_t total = 0;
    for (const StgPlace* p : t->preset)
        total += p->preset.size;
    TransitionList list;
    list.reserve(total);
    for_each_neighbour(t, true, [&](StgTransition* u) { list.push_back(u); });
    sort_unique(list);
    return list;
}

TransitionList transition_successors(const StgTransition* t)
{
    size_t total = 0;
    for (const StgPlace* p : t->postset)
        total += p->postset.size;
    TransitionList list;
    list.reserve(total);
    for_each_neighbour(t, false, [&](StgTransition* u) { list.push_back(u); });
    sort_unique(list);
    return list;
}

void replace_dummy_transitions_by_predecessors(TransitionList& transitions)
{
    replace_dummies(transitions, true);
}

void replace_dummy_transitions_by_successors(TransitionList& transitions)
{
    replace_dummies(transitions, false);
}

void add_dummy_predecessors(TransitionList& transitions)
{
    std::unordered_set<StgTransition*> seen(transitions.begin(), transitions.end());
    for (size_t i = 0; i < transitions.size(); ++i)
        for_each_neighbour(transitions[i], true, [&](StgTransition* u) {
            // Only dummies join the list, so the walk does not continue through non-dummies it
            // meets. The transitions given by the caller are expanded whatever their kind, and the
            // erase below then drops the non-dummies among them.
            if (transition_is_dummy(u) && seen.insert(u).second)
                transitions.push_back(u);
        });
    std::erase_if(transitions, [](const StgTransition* t) { return !transition_is_dummy(t); });
    sort_unique(transitions);
}

bool leads_to_input_via_dummies(const TransitionList& transitions)
{
    if (has_input(transitions))
        return true;
    if (std::none_of(transitions.begin(), transitions.end(), transition_is_dummy))
        return false;
    TransitionList copy = transitions;
    replace_dummy_transitions_by_successors(copy);
    return has_input(copy);
}

bool is_input_or_dummy_to_input(StgTransition* t)
{
    if (t->signal->kind == SIGNAL_INPUT)
        return true;
    if (!transition_is_dummy(t))
        return false;
    return leads_to_input_via_dummies(TransitionList{t});
}

void signals_of_transitions(const TransitionList& transitions, std::vector<Signal*>& out)
{
    for (const StgTransition* t : transitions)
        out.push_back(t->signal);
}

std::unordered_map<Signal*, std::vector<Signal*>> trigger_signals(const StgNet& net)
{
    std::unordered_map<Signal*, std::vector<Signal*>> triggers;
    for (const StgTransition* t : net.transitions) {
        Signal* s = t->signal;
        if (s->kind != SIGNAL_OUTPUT && s->kind != SIGNAL_INTERNAL)
            continue;
        TransitionList preds = transition_predecessors(t);
        replace_dummy_transitions_by_predecessors(preds);
        // triggers[s] creates the entry even if preds is empty, so a signal whose transitions have
        // no predecessors maps to an empty list.
        signals_of_transitions(preds, triggers[s]);
    }
    for (auto& [signal, list] : triggers) {
        std::sort(list.begin(), list.end(), node_index_less<Signal>);
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return triggers;
}
