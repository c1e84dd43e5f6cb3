#pragma once
// Branching-process prefixes of Petri nets and STGs: conditions, events with
// their cut-off marks, the two prefix models and the final cut of a
// configuration.
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "model/node_array.h"
#include "model/petri_net.h"
#include "model/process_model.h"
#include "model/stg_net.h"

enum CutoffState : uint8_t {
    CUTOFF_NONE = 0,     // not a cut-off
    CUTOFF_INITIAL = 1,  // corresponds to the empty configuration
    CUTOFF_UNKNOWN = 2,  // correspondent not recorded
    CUTOFF_SINGLE = 3,   // corresponds to one event
    CUTOFF_SEVERAL = 4,  // corresponds to any event of an owned list
};

// Cut-off mark of an event. Only the state with several correspondents
// allocates (the owned list); the list is released when the state changes
// and deep-copied with the mark.
template <class EventT>
class CutoffInfo {
public:
    CutoffInfo() = default;
    CutoffInfo(const CutoffInfo& other)
        : state_(other.state_),
          single_(other.single_),
          list_(other.list_ ? std::make_unique<std::vector<EventT*>>(*other.list_) : nullptr)
    {
    }
    CutoffInfo& operator=(const CutoffInfo& other)
    {
        if (this != &other) {
            state_ = other.state_;
            single_ = other.single_;
            list_ = other.list_ ? std::make_unique<std::vector<EventT*>>(*other.list_) : nullptr;
        }
        return *this;
    }
    CutoffInfo(CutoffInfo&&) noexcept = default;
    CutoffInfo& operator=(CutoffInfo&&) noexcept = default;

    CutoffState state() const { return state_; }
    bool is_cutoff() const { return state_ != CUTOFF_NONE; }
    // The correspondent in state CUTOFF_SINGLE.
    EventT* single() const { return single_; }
    // The owned list in state CUTOFF_SEVERAL, otherwise null.
    const std::vector<EventT*>* owned_list() const { return list_.get(); }

    // Points the correspondents at the records with the same indices in
    // `events` (used by copies).
    template <class List>
    void remap(const List& events)
    {
        if (single_ != nullptr)
            single_ = events[single_->index];
        if (list_)
            for (EventT*& e : *list_)
                e = events[e->index];
    }

    void set_state(CutoffState state)
    {
        state_ = state;
        single_ = nullptr;
        list_.reset();
    }
    void set_single(EventT* event)
    {
        state_ = CUTOFF_SINGLE;
        single_ = event;
        list_.reset();
    }
    template <class It>
    void set_several(It first, It last)
    {
        state_ = CUTOFF_SEVERAL;
        single_ = nullptr;
        if (list_)
            list_->assign(first, last);
        else
            list_ = std::make_unique<std::vector<EventT*>>(first, last);
    }

private:
    CutoffState state_ = CUTOFF_NONE;
    EventT* single_ = nullptr;
    std::unique_ptr<std::vector<EventT*>> list_;
};

// The recorded correspondents: empty for CUTOFF_INITIAL. Callers test for
// CUTOFF_NONE and CUTOFF_UNKNOWN first (both give an empty list too).
template <class EventT>
std::vector<EventT*> cutoff_correspondents(const CutoffInfo<EventT>& info)
{
    switch (info.state()) {
        case CUTOFF_SINGLE:
            return {info.single()};
        case CUTOFF_SEVERAL:
            return *info.owned_list();
        default:
            return {};
    }
}

// Empty list: CUTOFF_INITIAL; one event: that event; more: the owned list
// (reused when there is one).
template <class EventT>
void set_cutoff_correspondents(CutoffInfo<EventT>& info, std::span<EventT* const> events)
{
    if (events.empty())
        info.set_state(CUTOFF_INITIAL);
    else if (events.size() == 1)
        info.set_single(events[0]);
    else
        info.set_several(events.begin(), events.end());
}
template <class EventT>
void set_cutoff_correspondents(CutoffInfo<EventT>& info, const std::vector<EventT*>& events)
{
    set_cutoff_correspondents(info, std::span<EventT* const>(events));
}

// Stores CUTOFF_NONE or CUTOFF_UNKNOWN, or one correspondent.
template <class EventT>
void set_cutoff_raw(CutoffInfo<EventT>& info, CutoffState state)
{
    info.set_state(state);
}
template <class EventT>
void set_cutoff_raw(CutoffInfo<EventT>& info, EventT* event)
{
    info.set_single(event);
}
template <class EventT>
void set_cutoff_initial(CutoffInfo<EventT>& info)
{
    info.set_state(CUTOFF_INITIAL);
}

template <class TransitionT>
struct BasicEvent;

template <class TransitionT>
struct BasicCondition {
    uint32_t index = kNoIndex;
    BasicEvent<TransitionT>* producer = nullptr;  // null for an initial condition
    BasicPlace<TransitionT>* place = nullptr;
    NodeArray<BasicEvent<TransitionT>> consumers;
};

// What an event adds for its kind of net: an STG event records its edge.
template <class TransitionT>
struct EventExtra {
};
template <>
struct EventExtra<StgTransition> {
    // The transition's sign when made; after the consistency check SIGN_PLUS
    // or SIGN_MINUS for every non-dummy event, SIGN_TOGGLE for dummy events.
    TransitionSign sign = SIGN_TOGGLE;
};

template <class TransitionT>
struct BasicEvent : EventExtra<TransitionT> {
    uint32_t index = kNoIndex;
    NodeArray<BasicCondition<TransitionT>> preset;
    TransitionT* transition = nullptr;
    CutoffInfo<BasicEvent> cutoff;
    NodeArray<BasicCondition<TransitionT>> postset;
};

using Condition = BasicCondition<Transition>;
using Event = BasicEvent<Transition>;
using StgCondition = BasicCondition<StgTransition>;
using StgEvent = BasicEvent<StgTransition>;

inline bool event_is_dummy(const StgEvent* e)
{
    return transition_is_dummy(e->transition);
}

template <class TransitionT>
void connect_condition_to_event(BasicCondition<TransitionT>* c, BasicEvent<TransitionT>* e)
{
    c->consumers.append(e);
    e->preset.append(c);
}

template <class TransitionT>
void connect_event_to_condition(BasicEvent<TransitionT>* e, BasicCondition<TransitionT>* c)
{
    e->postset.append(c);
    c->producer = e;
}

// A prefix: its net, then conditions (initial ones first) and events in an
// order that respects causality.
template <class NetT, class TransitionT>
class BasicPrefix
    : public ProcessModel<NetT, BasicCondition<TransitionT>, BasicEvent<TransitionT>> {
    using Base = ProcessModel<NetT, BasicCondition<TransitionT>, BasicEvent<TransitionT>>;

public:
    BasicPrefix() = default;
    BasicPrefix(BasicPrefix&&) noexcept = default;
    BasicPrefix& operator=(BasicPrefix&&) noexcept = default;

    // Deep copy by index, cut-off correspondents included: no pointer of the
    // copy points into `other`. The previous content is released.
    void copy_from(const BasicPrefix& other)
    {
        if (this == &other)
            return;
        this->clear_records();
        NetT::copy_from(other);
        auto& conditions = this->conditions;
        auto& events = this->events;
        conditions.reserve(other.conditions.size());
        events.reserve(other.events.size());
        for (const auto* c : other.conditions)
            conditions.push_back(new BasicCondition<TransitionT>(*c));
        for (const auto* e : other.events)
            events.push_back(new BasicEvent<TransitionT>(*e));
        for (auto* c : conditions) {
            if (c->producer != nullptr)
                c->producer = events[c->producer->index];
            if (c->place != nullptr)
                c->place = this->places[c->place->index];
            remap_node_array(c->consumers, events);
        }
        for (auto* e : events) {
            remap_node_array(e->preset, conditions);
            remap_node_array(e->postset, conditions);
            if (e->transition != nullptr)
                e->transition = this->transitions[e->transition->index];
            e->cutoff.remap(events);
        }
    }
};

class PnPrefix : public BasicPrefix<PetriNet, Transition> {
public:
    PnPrefix() = default;
    PnPrefix(PnPrefix&&) noexcept = default;
    PnPrefix& operator=(PnPrefix&&) noexcept = default;
};

class StgPrefix : public BasicPrefix<StgNet, StgTransition> {
public:
    StgPrefix() = default;
    StgPrefix(StgPrefix&&) noexcept = default;
    StgPrefix& operator=(StgPrefix&&) noexcept = default;
};

// A new, empty STG prefix, owned by the caller.
inline StgPrefix* new_stg_prefix()
{
    return new StgPrefix;
}

// Final cut of a configuration (causally closed and conflict-free, not
// checked): the initial conditions that are not consumed, in list order,
// then each event's unconsumed postset conditions, in the given order.
template <class TransitionT, class Prefix>
std::vector<BasicCondition<TransitionT>*> configuration_cut(
    const Prefix& prefix, std::span<BasicEvent<TransitionT>* const> events)
{
    using ConditionT = BasicCondition<TransitionT>;
    std::unordered_set<const ConditionT*> consumed;
    for (const auto* e : events)
        for (const ConditionT* c : e->preset)
            consumed.insert(c);
    std::vector<ConditionT*> cut;
    for (ConditionT* c : prefix.conditions) {
        if (c->producer != nullptr)
            break;
        if (!consumed.count(c))
            cut.push_back(c);
    }
    for (const auto* e : events)
        for (ConditionT* c : e->postset)
            if (!consumed.count(c))
                cut.push_back(c);
    return cut;
}

inline std::vector<Condition*> pn_configuration_cut(const PnPrefix& prefix,
                                                    std::span<Event* const> events)
{
    return configuration_cut<Transition>(prefix, events);
}
inline std::vector<StgCondition*> stg_configuration_cut(const StgPrefix& prefix,
                                                        std::span<StgEvent* const> events)
{
    return configuration_cut<StgTransition>(prefix, events);
}
