/*
 * Adds nodes and signals to an STG and events and conditions to its prefix, keeping the rule that
 * an element's index is its position in its list. The lists of the net also stay sorted, so the
 * insertion point is searched for, while prefix elements go where the caller says. The lists hold
 * the new objects as raw pointers.
 */
#include "resolve/prefix_edit.h"

#include <algorithm>

#include "model/stg_check.h"

namespace {

template <class T>
bool name_less(const T* a, const T* b)
{
    // Length decides first, so p9 comes before p10.
    if (a->name.size() != b->name.size())
        return a->name.size() < b->name.size();
    return a->name < b->name;
}

template <class T>
T* add_named(std::vector<T*>& list, T* record, const std::string& stem)
{
    // Each new name has another sort position, so the search is repeated. With "p" and "p/1" taken
    // the record becomes "p/2", and everything from there on is renumbered.
    for (uint32_t k = 0;; ++k) {
        record->name = k == 0 ? stem : stem + "/" + std::to_string(k);
        auto it = std::lower_bound(list.begin(), list.end(), record, name_less<T>);
        if (it != list.end() && (*it)->name == record->name)
            continue;
        it = list.insert(it, record);
        for (auto j = it; j != list.end(); ++j)
            (*j)->index = static_cast<uint32_t>(j - list.begin());
        return record;
    }
}

}  // namespace

StgPlace* add_place_to_stg(StgNet& net, const std::string& stem)
{
    return add_named(net.places, new StgPlace, stem);
}

StgTransition* add_transition_to_stg(StgNet& net, const std::string& stem)
{
    return add_named(net.transitions, new StgTransition, stem);
}

Signal* add_signal_to_stg(StgNet& net, const std::string& stem)
{
    auto* s = new Signal(stem, SIGNAL_INTERNAL);
    // Free among the signals of every kind, not only the internal ones.
    for (uint32_t k = 1; find_signal(net, s->name) != nullptr; ++k)
        s->name = stem + std::to_string(k);
    auto it = std::lower_bound(net.signals.begin(), net.signals.end(), s, signal_less);
    it = net.signals.insert(it, s);
    for (auto j = it; j != net.signals.end(); ++j)
        (*j)->index = static_cast<uint32_t>(j - net.signals.begin());
    // The kind boundaries that find_signal searches by.
    net.sort_signals();
    return s;
}

StgEvent* new_event_of(StgTransition* x)
{
    auto* e = new StgEvent;
    e->transition = x;
    e->sign = x->sign;
    return e;
}

StgCondition* new_condition_on(StgPlace* p)
{
    auto* c = new StgCondition;
    c->place = p;
    return c;
}

// A position equal to the list's size appends. Later events move up by one, so positions kept from
// before the call go stale.
void insert_event_at(StgPrefix& prefix, uint32_t position, StgEvent* e)
{
    auto it = prefix.events.insert(prefix.events.begin() + position, e);
    for (; it != prefix.events.end(); ++it)
        (*it)->index = static_cast<uint32_t>(it - prefix.events.begin());
}

void insert_condition_at(StgPrefix& prefix, uint32_t position, StgCondition* c)
{
    auto it = prefix.conditions.insert(prefix.conditions.begin() + position, c);
    for (; it != prefix.conditions.end(); ++it)
        (*it)->index = static_cast<uint32_t>(it - prefix.conditions.begin());
}

// Conditions without a producer are initial. If just the first two are and position is 0, the
// result is 2; with only initial ones left it is the list's size.
uint32_t skip_initial_conditions(const StgPrefix& prefix, uint32_t position)
{
    while (position < prefix.conditions.size() && prefix.conditions[position]->producer == nullptr)
        ++position;
    return position;
}
