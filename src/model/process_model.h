/*
 * Extends a net type with conditions and events and handles their lifetime. Records enter through
 * add_condition and add_event, which set the index to the list position. Moves and swaps exchange
 * whole lists, so records keep their addresses and pointers between them stay valid.
 */
#pragma once
// The container shared by the four loaded models: a net followed by two
// owned record lists (conditions, events). Records are deleted with the
// model: conditions first, then events, then the net part.
#include <cstdint>
#include <vector>

template <class NetT, class ConditionT, class EventT>
class ProcessModel : public NetT {
public:
    using NetType = NetT;
    using ConditionType = ConditionT;
    using EventType = EventT;

    std::vector<ConditionT*> conditions;
    std::vector<EventT*> events;

    ProcessModel() = default;
    // The cast moves only the net part; the lists of `other` are still intact for the swaps.
    ProcessModel(ProcessModel&& other) noexcept : NetT(static_cast<NetT&&>(other))
    {
        conditions.swap(other.conditions);
        events.swap(other.events);
    }
    ProcessModel& operator=(ProcessModel&& other) noexcept
    {
        if (this != &other) {
            // Own records go first, so the swaps leave `other` with empty lists.
            clear_records();
            NetT::move_from(other);
            conditions.swap(other.conditions);
            events.swap(other.events);
        }
        return *this;
    }
    // Runs before the net's destructor, while places and transitions still exist.
    ~ProcessModel() { clear_records(); }

    void swap(ProcessModel& other)
    {
        NetT::swap(other);
        conditions.swap(other.conditions);
        events.swap(other.events);
    }

protected:
    void clear_records()
    {
        for (ConditionT* c : conditions)
            delete c;
        for (EventT* e : events)
            delete e;
        conditions.clear();
        events.clear();
    }
};

template <class Model>
void add_condition(Model& model, typename Model::ConditionType* condition)
{
    // The model will `delete` the record, so it must come from `new`.
    condition->index = static_cast<uint32_t>(model.conditions.size());
    model.conditions.push_back(condition);
}

template <class Model>
void add_event(Model& model, typename Model::EventType* event)
{
    event->index = static_cast<uint32_t>(model.events.size());
    model.events.push_back(event);
}
